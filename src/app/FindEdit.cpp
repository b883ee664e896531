// The search box's click: the edit handles the press as usual, then a left press selects the whole
// text. A right or middle press keeps the selection, so that a paste from the context menu or the
// middle button goes where the user put it instead of replacing everything.
#include "app/FindEdit.h"

#include <QMouseEvent>

void CFindEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        selectAll();
}
