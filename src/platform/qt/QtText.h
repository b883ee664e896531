// The one conversion between the program's texts (UTF-8 in std::string) and Qt's QString, used by
// the window, its dialogs and the Qt painters alike.
#pragma once
#include <QString>
#include <string>

// A UTF-8 text for Qt; each byte that is not UTF-8 becomes U+FFFD.
inline QString ToQt(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A Qt text as the program keeps texts, in UTF-8.
inline std::string FromQt(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
