// The search box: a single-line edit in which a left click selects the whole text, ready to be typed over.
#pragma once
#include <QLineEdit>

class CFindEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFindEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
