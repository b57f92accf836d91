#include "sound_route.h"

#include <algorithm>
#include <vector>

#include "platform/trace.h"

namespace {

// A renderer that ends a sound stream, and where the stream comes from.
struct SoundBranch {
    ComPtr<IBaseFilter> renderer;
    ComPtr<IPin> input;
    ComPtr<IPin> upstream;
    size_t streamIndex = 0;
};

// Every filter without outputs whose connected input carries sound.
std::vector<SoundBranch> FindSoundRenderers(IGraphBuilder* graph)
{
    std::vector<SoundBranch> branches;
    ForEachStreamEnd(graph, MEDIATYPE_Audio,
                     [&](const ComPtr<IBaseFilter>& filter, const ComPtr<IPin>& input, const ComPtr<IPin>& upstream,
                         const AM_MEDIA_TYPE&) {
                         branches.push_back({filter, input, upstream});
                     });
    // Only where there is a choice: each walk upstream queries every pin up
    // to the file's reader.
    if (branches.size() < 2) return branches;
    for (SoundBranch& branch : branches) branch.streamIndex = StreamIndex(branch.upstream.Get());
    std::stable_sort(branches.begin(), branches.end(),
                     [](const SoundBranch& a, const SoundBranch& b) { return a.streamIndex < b.streamIndex; });
    return branches;
}

}  // namespace

void KeepOneSoundStream(IGraphBuilder* graph)
{
    const std::vector<SoundBranch> branches = FindSoundRenderers(graph);
    for (size_t i = 1; i < branches.size(); i++) {
        Traced(branches[i].input->Disconnect(), "Disconnect of a further sound renderer");
        Traced(branches[i].upstream->Disconnect(), "Disconnect of a further sound stream");
        Traced(graph->RemoveFilter(branches[i].renderer.Get()), "RemoveFilter of a further sound renderer");
    }
}
