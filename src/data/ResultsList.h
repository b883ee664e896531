// The lines of the results list, kept in ascending order regardless of case, as a sorted list box does.
#pragma once
#include <string>
#include <vector>

class ResultsList {
public:
    // Inserts the line at its sorted place (after any equal lines) and returns its index.
    int AddString(const std::string& line);
    void Clear() { lines_.clear(); }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Text(int index) const { return lines_[static_cast<size_t>(index)]; }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};
