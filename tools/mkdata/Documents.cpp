// QTextDocument lays the HTML out on A4 pages, each page is drawn in turn through QPdfWriter, and
// the PDF is written in one step.
#include "Documents.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <QUrl>
#include <QVariant>
#include <vector>

#include "platform/SafeFiles.h"
#include "platform/qt/QtText.h"

namespace {

// The HTML source with each "@NAME@" of vars replaced by its value.
bool ReadSource(const std::string& htmlPath, const std::map<std::string, std::string>& vars, QString& html,
                std::string& error)
{
    QFile in(ToQt(htmlPath));
    if (!in.open(QIODevice::ReadOnly)) {
        error = "cannot read " + htmlPath;
        return false;
    }
    html = QString::fromUtf8(in.readAll());
    for (const auto& [name, value] : vars)
        html.replace(ToQt("@" + name + "@"), ToQt(value));
    return true;
}

bool WriteBytes(const std::string& path, const QByteArray& bytes, std::string& error)
{
    return WriteFileAtomically(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

// The picture's size as the page lays it out before fitting: the width and height the HTML
// gives, the picture's own for those it leaves out (its shape kept when one is given).
QSizeF PictureSize(QTextDocument& doc, const QTextImageFormat& format)
{
    const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    QSizeF size(format.width(), format.height());
    if (image.isNull())
        return size;
    if (size.width() <= 0 && size.height() <= 0)
        return image.size();
    if (size.width() <= 0)
        size.setWidth(size.height() * image.width() / image.height());
    if (size.height() <= 0)
        size.setHeight(size.width() * image.height() / image.width());
    return size;
}

// Scales each picture wider than the text column down to its width, keeping its shape: a picture
// wider than the page has no place on one. width is in the units of the HTML's sizes.
void FitPictures(QTextDocument& doc, qreal width)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QSizeF size = PictureSize(doc, format);
            if (size.width() <= width || size.width() <= 0)
                continue;
            format.setWidth(width);
            format.setHeight(size.height() * width / size.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

// The tables of the frame and the frames inside it.
void CollectTables(QTextFrame* frame, std::vector<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.push_back(table);
        CollectTables(child, tables);
    }
}

// The top and bottom of a table row on the laid-out document.
bool RowExtent(QTextDocument& doc, QTextTable* table, int row, qreal& top, qreal& bottom)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    bool any = false;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (!cell.isValid() || cell.row() != row || cell.rowSpan() != 1)
            continue;
        const QRectF first = layout->blockBoundingRect(cell.firstCursorPosition().block());
        const QRectF last = layout->blockBoundingRect(cell.lastCursorPosition().block());
        top = any ? std::min(top, first.top()) : first.top();
        bottom = any ? std::max(bottom, last.bottom()) : last.bottom();
        any = true;
    }
    return any;
}

// The layout breaks a table row between two lines of a cell, leaving a line or two of the row
// alone at the top of the next page; it moves a row whole only when none of its cells' first
// lines fits. So a row that would be split (and fits on a page) is pushed to the next page by
// padding the foot of the row above it down to the page's end.
//
// A change of a cell's format lays out only part of the document again at once (the rest would
// follow later, and the page count would miss it), so the whole document is laid out anew before
// each look and at the end.
void LayOutWhole(QTextDocument& doc, const QSizeF& page)
{
    doc.setPageSize(QSizeF());
    doc.setPageSize(page);
}

void KeepTableRowsWhole(QTextDocument& doc, const QSizeF& page)
{
    const qreal pageHeight = page.height();
    for (int pass = 0; pass < 200; ++pass) {
        LayOutWhole(doc, page);
        std::vector<QTextTable*> tables;
        CollectTables(doc.rootFrame(), tables);
        bool moved = false;
        for (QTextTable* table : tables) {
            for (int r = 1; r < table->rows() && !moved; ++r) {
                qreal top = 0, bottom = 0;
                if (!RowExtent(doc, table, r, top, bottom) || bottom - top >= pageHeight * 0.9)
                    continue;
                const int page = static_cast<int>(top / pageHeight);
                if (static_cast<int>((bottom - 1) / pageHeight) == page)
                    continue;
                const qreal drop = (page + 1) * pageHeight - top + 1;
                for (int c = 0; c < table->columns(); ++c) {
                    QTextTableCell above = table->cellAt(r - 1, c);
                    if (!above.isValid())
                        continue;
                    QTextTableCellFormat format = above.format().toTableCellFormat();
                    format.setBottomPadding(format.bottomPadding() + drop);
                    above.setFormat(format);
                }
                moved = true;
            }
            if (moved)
                break;
        }
        if (!moved)
            return;
    }
    LayOutWhole(doc, page);
}

} // namespace

bool WritePage(const std::string& htmlPath, const std::string& outPath, const std::map<std::string, std::string>& vars,
               std::string& error)
{
    QString html;
    if (!ReadSource(htmlPath, vars, html, error))
        return false;
    return WriteBytes(outPath, html.toUtf8(), error);
}

bool RenderDocument(const std::string& htmlPath, const std::string& pdfPath,
                    const std::map<std::string, std::string>& vars, std::string& error)
{
    QString html;
    if (!ReadSource(htmlPath, vars, html, error))
        return false;

    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("brackwold-mkdata"));

        // The document is laid out for the writer itself, one page of the document to one page
        // of paper, so that text and pictures keep their sizes in points.
        QTextDocument doc;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10);
        doc.setDefaultFont(font);
        // Pictures named in the page are found beside it.
        doc.setBaseUrl(QUrl::fromLocalFile(QFileInfo(ToQt(htmlPath)).absolutePath() + "/"));
        doc.documentLayout()->setPaintDevice(&writer);
        doc.setHtml(html);
        writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
        const QSizeF page(writer.width(), writer.height());
        doc.setPageSize(page);
        // Picture sizes in the HTML are screen pixels, which the layout scales to the writer's.
        const qreal pixelsPerScreenPixel = writer.logicalDpiX() / 96.0;
        FitPictures(doc, (page.width() - 2 * doc.documentMargin()) / pixelsPerScreenPixel);
        KeepTableRowsWhole(doc, page);

        QPainter painter(&writer);
        const int pages = doc.pageCount();
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.save();
            painter.translate(0, -i * page.height());
            doc.drawContents(&painter, QRectF(0, i * page.height(), page.width(), page.height()));
            painter.restore();
        }
    }
    if (pdf.isEmpty()) {
        error = "cannot write " + pdfPath;
        return false;
    }
    return WriteBytes(pdfPath, pdf, error);
}
