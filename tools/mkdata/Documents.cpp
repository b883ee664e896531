// QTextDocument lays the HTML out on A4 pages; QPdfWriter writes them. A page is written as it is.
#include "Documents.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>
#include <vector>

#include "TiffWriter.h"

namespace {

// The HTML source with each "@NAME@" of vars replaced by its value.
bool ReadSource(const std::string& htmlPath, const std::map<std::string, std::string>& vars, QString& html,
                std::string& error)
{
    QFile in(QString::fromStdString(htmlPath));
    if (!in.open(QIODevice::ReadOnly)) {
        error = "cannot read " + htmlPath;
        return false;
    }
    html = QString::fromUtf8(in.readAll());
    for (const auto& [name, value] : vars)
        html.replace(QString::fromStdString("@" + name + "@"), QString::fromStdString(value));
    return true;
}

} // namespace

bool WritePage(const std::string& htmlPath, const std::string& outPath, const std::map<std::string, std::string>& vars,
               std::string& error)
{
    QString html;
    if (!ReadSource(htmlPath, vars, html, error))
        return false;
    const QByteArray bytes = html.toUtf8();
    return WriteFileAtomically(outPath, std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

bool RenderDocument(const std::string& htmlPath, const std::string& pdfPath,
                    const std::map<std::string, std::string>& vars, std::string& error)
{
    QString html;
    if (!ReadSource(htmlPath, vars, html, error))
        return false;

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
