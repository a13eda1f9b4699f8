#include "NcTestSupport.h"

#include "nc/MControl.h"
#include "nc/RenumberText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <random>
#include "support/TestRegistry.h"

namespace {

// The numbering settings a property must hold for: with and without a blank after the number,
// with and without numbers on empty lines.
std::vector<std::pair<QByteArray, NumberingSettings>> NumberingSettingsToTry()
{
    std::vector<std::pair<QByteArray, NumberingSettings>> all;
    for (int space = 0; space <= 1; ++space)
        for (int blankLines = 0; blankLines <= 1; ++blankLines) {
            NumberingSettings settings;
            settings.Space = static_cast<std::int16_t>(space);
            settings.BlankLines = static_cast<std::int16_t>(blankLines);
            all.emplace_back(QByteArray("space ") + QByteArray::number(space) + " blank lines " +
                                 QByteArray::number(blankLines),
                             settings);
        }
    return all;
}

// Empty when numbering the text twice gives what numbering it once gave, for the whole text and
// for the text as selected lines; otherwise what differs.
QByteArray NumberingTwiceDiffers(std::string_view text, const NumberingSettings& settings)
{
    for (const bool selection : {false, true}) {
        const auto number = [&](std::string_view t) {
            return selection ? NumberHighLightText(t, settings) : InsertBlockNumbers(t, settings);
        };
        const NcResult once = number(text);
        if (!once.ok())
            continue;
        const NcResult twice = number(once.text);
        if (!twice.ok() || twice.text != once.text)
            return QByteArray(selection ? "selected lines " : "whole text ") + "\n" + Bytes(once.text).left(400) +
                   "\nthen\n" + (twice.ok() ? Bytes(twice.text).left(400) : QByteArray("refused"));
    }
    return {};
}

// A document that also breaks lines with a CR alone is read with CR LF breaks (the command
// frame does so before any procedure sees it).
QByteArray WithCrLfForLoneCr(const QByteArray& bytes)
{
    QByteArray text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        text += bytes[i];
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            text += '\n';
    }
    return text;
}

// Lines of the kinds that numbering has to give back alike: led by blanks and tabs, blank only,
// comments (also led by blanks, also open across lines), led by digits and decimals, with old
// numbers in many spellings, words with N, skip lines.
std::string GeneratedProgram(std::mt19937& random)
{
    static const char* const leads[] = {"", "", "", " ", "  ", "\t", " \t", "\t "};
    static const char* const numbers[] = {"", "", "N10", "N5 ", "N 20  ", "N0010", "N10N20 ", "123 ", "N"};
    static const char* const bodies[] = {"G1 X1 Y2",  "G0X0",     "5",         "0.5",     "12 X1",   "(ROUGH)",
                                         "(OPEN",     "B)",       "",          "   ",     "\t",      "M30",
                                         "%",         "O1000",    "NEXT",      "N N2 1",  "G1 N5 6", "X N N5 6 7",
                                         "#1=SIN[30]", "/N10 G1", "G1 (N10) X1", "N",     "-5",      ".5 X1"};
    static const char* const breaks[] = {"\r\n", "\n"};
    const auto pick = [&random](const auto& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
    };
    std::string text;
    const int lines = std::uniform_int_distribution<int>(1, 6)(random);
    for (int i = 0; i < lines; ++i) {
        text += pick(leads);
        text += pick(numbers);
        text += pick(bodies);
        if (i + 1 < lines || random() % 2)
            text += pick(breaks);
    }
    return text;
}

}  // namespace

class NumberingPropertyTests : public QObject {
    Q_OBJECT

private slots:
    void numberingTwiceGivesNumberingOnceOnGeneratedPrograms()
    {
        std::mt19937 random(20240);
        for (int i = 0; i < 4000; ++i) {
            const std::string program = GeneratedProgram(random);
            for (const auto& [name, settings] : NumberingSettingsToTry()) {
                const QByteArray differs = NumberingTwiceDiffers(program, settings);
                if (!differs.isEmpty())
                    QFAIL(qPrintable(QByteArray("program ") + QByteArray::fromStdString(program).toPercentEncoding() +
                                     ", " + name + ": " + differs));
            }
        }
    }

    // Every program kept among the tests' fixtures and the samples laid beside the program,
    // whatever programs are added there later.
    void numberingTwiceGivesNumberingOnceOnEveryFixture()
    {
        const QString source = qEnvironmentVariable("TALVEX_SOURCE_DIR");
        QVERIFY(!source.isEmpty());
        int programs = 0;
        for (const QString& folder : {QStringLiteral("/tests/fixtures"), QStringLiteral("/resources/samples")}) {
            QDirIterator files(source + folder, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                const QByteArray text = WithCrLfForLoneCr(file.readAll());
                ++programs;
                for (const auto& [name, settings] : NumberingSettingsToTry()) {
                    const QByteArray differs = NumberingTwiceDiffers(View(text), settings);
                    QVERIFY2(differs.isEmpty(), qPrintable(file.fileName() + QStringLiteral(", ") +
                                                           QString::fromLatin1(name) + QStringLiteral(": ") +
                                                           QString::fromLatin1(differs)));
                }
            }
        }
        QVERIFY(programs > 0);
    }
};

REGISTER_TEST(NumberingPropertyTests);

#include "NumberingPropertyTests.moc"
