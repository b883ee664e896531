// A table cell shown as text that sorts by a number, right-aligned: the tables of the Hill lists
// window and of the hills along a track.
#pragma once
#include <QTableWidgetItem>

class NumberCell : public QTableWidgetItem {
public:
    NumberCell(const QString& text, double value) : QTableWidgetItem(text), value_(value)
    {
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        const auto* number = dynamic_cast<const NumberCell*>(&other);
        return number != nullptr ? value_ < number->value_ : QTableWidgetItem::operator<(other);
    }

private:
    double value_;
};
