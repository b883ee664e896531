// brackwold-cli: the command-line companion of Brackwold, for scripting and checking. It runs one
// registered subcommand; --help lists them all.
#include <cstdio>
#include <cstring>
#include <string>

#include "Cli.h"
#include "data/HillTable.h"

namespace {

// Prints text indented by indent, wrapped at about 78 columns.
void PrintWrapped(FILE* out, const char* text, int indent)
{
    // For example, an indent of 6 leaves 72 columns, so a 70-character line plus a 2-letter word
    // would need 73 and the word starts a new line. A word longer than the width still gets a line
    // of its own.
    const int width = 78 - indent;
    std::string line;
    std::string word;
    // Writes the line indented and then empties it. An empty line prints nothing, so blank lines
    // in the text are dropped.
    auto flush = [&]() {
        if (!line.empty())
            std::fprintf(out, "%*s%s\n", indent, "", line.c_str());
        line.clear();
    };
    for (const char* p = text;; ++p) {
        // A run of blanks counts as one break, and a '\n' ends the current line early.
        if (*p == ' ' || *p == '\n' || *p == '\0') {
            if (!word.empty()) {
                if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width)
                    flush();
                line += (line.empty() ? "" : " ") + word;
                word.clear();
            }
            if (*p == '\n')
                flush();
            if (*p == '\0')
                break;
        } else {
            word += *p;
        }
    }
    flush();
}

void PrintHelp(FILE* out)
{
    std::fprintf(out,
                 "Usage: brackwold-cli COMMAND [ARGUMENTS...]\n"
                 "       brackwold-cli --help\n"
                 "       brackwold-cli COMMAND --help\n\n"
                 "The command-line companion of Brackwold: the same hill table, gazetteer and texts\n"
                 "as the program, for scripts and checks.\n\n"
                 "Commands:\n");
    // Commands appear in the order CliCommands returns them, each usage followed by its help
    // indented by six.
    for (const CliCommand& command : CliCommands()) {
        std::fprintf(out, "  %s\n", command.usage);
        PrintWrapped(out, command.help, 6);
    }
    std::fprintf(out,
                 "\nExit status: 0 on success, 1 when the command fails (for example an unknown hill\n"
                 "number), 2 for bad arguments.\n");
}

bool IsHelp(const char* word)
{
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 ||
           std::strcmp(word, "help") == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A missing command counts as bad arguments, and the full help goes to stderr rather than
    // stdout.
    if (argc < 2) {
        std::fprintf(stderr, "brackwold-cli: no command given\n");
        PrintHelp(stderr);
        return kCliBadArguments;
    }
    if (IsHelp(argv[1])) {
        PrintHelp(stdout);
        return kCliOk;
    }
    for (const CliCommand& command : CliCommands()) {
        if (std::strcmp(command.name, argv[1]) != 0)
            continue;
        // Only a lone help word after the command shows its help. With any other arguments, help
        // words among them, everything goes to the command.
        if (argc == 3 && IsHelp(argv[2])) {
            std::printf("Usage: brackwold-cli %s\n", command.usage);
            PrintWrapped(stdout, command.help, 2);
            return kCliOk;
        }
        // The first command whose name matches runs, given the words after its name.
        return command.run(CliArgs(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "brackwold-cli: unknown command \"%s\" (brackwold-cli --help lists them)\n",
                 argv[1]);
    return kCliBadArguments;
}
