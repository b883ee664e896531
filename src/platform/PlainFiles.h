// Opening a file for reading when only a plain file will do: a pipe, a device or a folder put in
// its place is refused at once instead of being waited on or read without end.
#pragma once
#include <string>

// An open descriptor (close-on-exec) of the plain file at path, symbolic links followed; -1 when
// there is none, with error set to the system's code: the open's own, EISDIR for a folder, or 0
// for anything else that is no plain file (a pipe, a device, a socket), which has no code of its own.
int OpenPlainFileForReading(const std::string& path, int& error);

// Why ReadWholePlainFile gave no bytes.
struct PlainFileFailure {
    enum Stage {
        None,      // read whole
        Open,      // could not be opened; error holds the system's code
        NotPlain,  // a folder (error EISDIR), a pipe, a device or a socket (error 0): not read
        TooLarge,  // larger than the limit; size holds the bytes it was found to hold
        Read,      // a read failed; error holds the system's code
    };
    Stage stage = None;
    int error = 0;
    unsigned long long size = 0;
};

// Reads the whole plain file at path (symbolic links followed) into bytes, refusing one larger
// than limit bytes before reading it, or once it has grown past the limit while being read. False
// when it could not be read whole: bytes is then empty and failure says why.
bool ReadWholePlainFile(const std::string& path, std::string& bytes, PlainFileFailure& failure,
                        unsigned long long limit = ~0ULL);

// The whole content of a plain file; false with error, a sentence naming the path, for a missing
// file, a folder, a pipe or a read failure (never an exception, never waiting on a pipe).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
