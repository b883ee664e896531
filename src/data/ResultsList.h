// The lines of the results list, kept in ascending order regardless of case, as a sorted list box
// does; each line remembers which hill or place it names.
#pragma once
#include <string>
#include <vector>

struct Landmark;

// What a results line or a suggestion names: a record of g_Hills or of g_Places, a landmark of the
// landmark table, or nothing.
struct ResultItem {
    enum Kind { None, Hill, Place, Landmark };
    Kind kind = None;
    int index = -1;  // into g_Hills or g_Places; a landmark's number in its table
    // The landmark itself (its table outlives every item that names it); null for the others.
    const ::Landmark* landmark = nullptr;
    bool operator==(const ResultItem& o) const { return kind == o.kind && index == o.index; }
};

class ResultsList {
public:
    // Inserts the line at its sorted place (after any equal lines) and returns its index.
    int AddString(const std::string& line, ResultItem item = {});
    void Clear()
    {
        lines_.clear();
        items_.clear();
    }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Text(int index) const { return lines_[static_cast<size_t>(index)]; }
    // What line index names; nothing for a line that does not exist.
    ResultItem Item(int index) const
    {
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : ResultItem{};
    }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    std::vector<ResultItem> items_;
};
