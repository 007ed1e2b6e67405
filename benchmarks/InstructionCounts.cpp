/*
 * Reads every regular file of a folder line by line and turns each labelled dump into one map
 * entry. ReadDump looks for the label first and then for the summary after it;
 * ReadInstructionCounts divides that total by the number of runs. A label "qmr:2:Store/1000x1"
 * with a summary of 5000 gives 2500 for "Store/1000x1".
 */
#include "InstructionCounts.hpp"

#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace Benchmarks {

namespace {

constexpr const char* LabelLine = "desc: Trigger: Client Request: qmr:";
constexpr const char* SummaryLine = "summary: ";

struct Dump {
    std::string name;
    int runs = 0;
    std::optional<double> instructions;
};

bool StartsWith(const std::string& line, const char* prefix) {
    return line.rfind(prefix, 0) == 0;
}

// Nothing when the file is not one of our dumps.
std::optional<Dump> ReadDump(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::optional<Dump> dump;
    std::string line;
    while (std::getline(in, line)) {
        if (StartsWith(line, LabelLine)) {
            const std::string label = line.substr(std::char_traits<char>::length(LabelLine));
            // The first colon ends the run count, so a name may itself contain colons.
            const std::size_t colon = label.find(':');
            if (colon == std::string::npos)
                return std::nullopt;
            dump = Dump{label.substr(colon + 1), std::stoi(label.substr(0, colon)), std::nullopt};
        } else if (dump && StartsWith(line, SummaryLine)) {
            dump->instructions = std::stod(line.substr(std::char_traits<char>::length(SummaryLine)));
            return dump;
        }
    }
    // A label without a summary is an error, not a foreign file: skipping it would silently lose a
    // benchmark's figure.
    if (dump)
        throw std::runtime_error(file.string() + " has no summary line");
    return std::nullopt;
}

} // namespace

std::map<std::string, double> ReadInstructionCounts(const std::filesystem::path& folder) {
    std::map<std::string, double> counts;
    std::error_code error;
    // If the folder cannot be opened, the iterator equals the end and the body is skipped, so the
    // error is examined after the loop.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file())
            continue;
        const std::optional<Dump> dump = ReadDump(entry.path());
        // A dump that ReadDump returns has its instructions set, so only the divisor needs a
        // check. A second dump of the same name replaces the first.
        if (dump && dump->runs > 0)
            counts[dump->name] = *dump->instructions / dump->runs;
    }
    if (error)
        throw std::runtime_error("cannot read the instruction counts in " + folder.string() + ": " +
                                 error.message());
    return counts;
}

} // namespace Benchmarks
