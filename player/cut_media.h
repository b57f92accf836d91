// Files cut short in a way that Wine's splitter waits on for ever.
#pragma once

// Whether the file is an ISO media file (MP4, MOV, M4A, 3GP: one that starts
// with its "ftyp" box) that cannot play because it was cut short: its index
// ("moov") is missing or cut, or the first sample of a video or sound track
// lies past the end. An interrupted download leaves such a file. Wine's
// parser (winegstreamer's wg_parser_connect) waits inside RenderFile for
// each stream's format, with no time limit and blind to the end of the
// stream, and a stream that never delivers a whole sample never has one.
// False for anything else, or when the file cannot be read as a disk file.
bool IsCutShortIsoFile(const wchar_t* path);
