// The search box's click: the edit handles the press as usual, then the whole text is selected.
#include "app/FindEdit.h"

void CFindEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    selectAll();
}
