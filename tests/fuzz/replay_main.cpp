// Runs a fuzz target once on each file of the folders and files named: the
// suite's replay of the corpus and of every input that ever crashed, with no
// fuzzing, and the coverage build's run. Each input is read into a buffer of
// its own length, as libFuzzer hands it over, so that reading past it is
// caught. Fails when a folder is missing or nothing was run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Run(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> contents(std::istreambuf_iterator<char>(in), {});
    const std::unique_ptr<uint8_t[]> bytes(new uint8_t[contents.size()]);
    std::copy(contents.begin(), contents.end(), bytes.get());
    LLVMFuzzerTestOneInput(bytes.get(), contents.size());
}

}  // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    size_t count = 0;
    for (int i = 1; i < argc; i++) {
        const fs::path named(argv[i]);
        if (fs::is_regular_file(named)) {
            Run(named);
            count++;
            continue;
        }
        if (!fs::is_directory(named)) {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 1;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(named)) {
            // Hidden files (.gitkeep) keep an empty folder in the repository.
            if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.') continue;
            Run(entry.path());
            count++;
        }
    }
    std::printf("replay: %zu inputs\n", count);
    return count > 0 ? 0 : 1;
}
