// QTextDocument lays the HTML out on A4 pages; QPdfWriter writes them.
#include "Documents.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

bool RenderDocument(const std::string& htmlPath, const std::string& pdfPath,
                    const std::map<std::string, std::string>& vars, std::string& error)
{
    QFile in(QString::fromStdString(htmlPath));
    if (!in.open(QIODevice::ReadOnly)) {
        error = "cannot read " + htmlPath;
        return false;
    }
    QString html = QString::fromUtf8(in.readAll());
    for (const auto& [name, value] : vars)
        html.replace(QString::fromStdString("@" + name + "@"), QString::fromStdString(value));

    const std::string temp = pdfPath + ".part";
    {
        QPdfWriter writer(QString::fromStdString(temp));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("brackwold-mkdata"));
        QTextDocument doc;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10);
        doc.setDefaultFont(font);
        doc.setHtml(html);
        writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
        doc.print(&writer);
    }
    QFile out(QString::fromStdString(temp));
    if (!out.exists() || out.size() == 0) {
        error = "cannot write " + pdfPath;
        return false;
    }
    if (std::rename(temp.c_str(), pdfPath.c_str()) != 0) {
        error = "cannot write " + pdfPath;
        return false;
    }
    return true;
}
