// The one conversion between the program's UTF-8 texts and Qt's, on Welsh and Gaelic place names,
// and the label layer's painter, which measures and draws its texts through it.
#include <QtTest>

#include "map/qt/QtHillPainter.h"
#include "platform/qt/QtText.h"

class TextConversionTest : public QObject {
    Q_OBJECT

private slots:
    void WelshAndGaelicNamesBecomeTheirLetters()
    {
        struct Case {
            const char* utf8;
            const char16_t* letters;
        };
        const Case cases[] = {
            {"Tre'r-ddôl", u"Tre'r-ddôl"},
            {"T\xC5\xB7 Croes", u"Tŷ Croes"},
            {"Cwm Ll\xC5\xB5" "ch", u"Cwm Llŵch"},
            {"A' Chr\xC3\xACon L\xC3\xA0raich/Crianlarich", u"A' Chrìon Làraich/Crianlarich"},
            {"Sg\xC3\xB9rr nan Gillean", u"Sgùrr nan Gillean"},
            {"", u""},
        };
        for (const Case& c : cases) {
            const QString letters = QString::fromUtf16(c.letters);
            QCOMPARE(ToQt(c.utf8), letters);
            QCOMPARE(FromQt(letters), std::string(c.utf8));
        }
        // Bytes that are no UTF-8 (a Latin-1 e acute, a cut sequence) become U+FFFD, not letters.
        QCOMPARE(ToQt("Caf\xE9"), QString::fromUtf16(u"Caf\uFFFD"));
        QCOMPARE(ToQt(std::string("L\xC3", 2)), QString::fromUtf16(u"L\uFFFD"));
        // A text with a NUL inside keeps its length.
        QCOMPARE(ToQt(std::string("a\0b", 3)).size(), 3);
    }

    void PainterMeasuresEachLetterOnce()
    {
        // An accented letter takes its base letter's width, so read right it measures as the base
        // letter does; read byte by byte it would be two wider glyphs. The letters of the Welsh
        // and Gaelic names above, each alone (no kerning with a neighbour).
        CQtHillPainter painter;
        const char* pairs[][2] = {
            {"\xC5\xB7", "y"}, {"\xC5\xB5", "w"}, {"\xC3\xB4", "o"},
            {"\xC3\xAC", "i"}, {"\xC3\xA0", "a"}, {"\xC3\xB9", "u"},
        };
        for (const auto& pair : pairs) {
            int accented = 0, plain = 0, height = 0;
            painter.MeasureText(pair[0], TextStyle::Village, accented, height);
            painter.MeasureText(pair[1], TextStyle::Village, plain, height);
            QVERIFY2(plain > 0, pair[1]);
            QCOMPARE(accented, plain);
        }
    }
};

QTEST_MAIN(TextConversionTest)
#include "text_conversion_test.moc"
