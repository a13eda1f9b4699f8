// save_bench: what saving a large NC program costs.
//
// A generated program of 47 MB is saved, in interleaved rounds, by
//  - `dd bs=1M conv=fsync` of the same bytes into a new file (the yardstick);
//  - a replacing save (a temporary beside the file, flushed, renamed over it);
//  - a save in place (the file has a second name), which writes the text
//    three times: the old text kept, the new text kept, the file itself.
// Printed: each one's median time with its spread, and the ratios to dd
// (targets: a replacing save about 1x, a save in place at most 3x; the
// copies of a save in place go after it returned, and are waited for
// before the next round).
// Then the look an open makes for kept saves: with an empty kept folder,
// with 20,000 records of other files of the same name in it (it looks up
// its file's folder and reads no other's names), and with 20,000 more as
// earlier versions left them (their names read once a process).
//
// Usage: save_bench [--dir FOLDER] [--rounds R]   (FOLDER: where to save; a
// disk, not a tmpfs, for figures that mean something; default the current folder)

#include "platform/files/AtomicWrite.h"
#include "platform/files/KeptSave.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The files under a folder and its folders.
QStringList keptFiles(const QString& folder)
{
    QStringList files;
    QDirIterator found(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (found.hasNext())
        files << found.next();
    return files;
}

QByteArray program(qsizetype size)
{
    QByteArray text;
    text.reserve(size + 64);
    for (int n = 0; text.size() < size; ++n)
        text += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n % 997) + ".125 Y-"
              + QByteArray::number(n % 331) + ".5 Z-2. F250.\r\n";
    text.truncate(size);
    return text;
}

struct Figure {
    std::vector<double> times;
    double median() const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

void print(const char* what, const Figure& figure, const Figure* yardstick)
{
    const auto [low, high] = std::minmax_element(figure.times.begin(), figure.times.end());
    std::printf("%-34s %8.1f ms  (%.1f to %.1f)", what, figure.median(), *low, *high);
    if (yardstick != nullptr)
        std::printf("   %.2fx dd", figure.median() / yardstick->median());
    std::printf("\n");
}

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "save_bench: %s failed\n", what);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The first look into the kept folder of a process of its own (run by
    // the bench itself), after one elsewhere that warms the process up.
    if (argc == 3 && QByteArray(argv[1]) == "--first-look") {
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data + "/elsewhere");
        platform::LookForKeptSaveUnreported(QFile::decodeName(argv[2]));
        qputenv("XDG_DATA_HOME", data);
        QElapsedTimer timer;
        timer.start();
        platform::LookForKeptSaveUnreported(QFile::decodeName(argv[2]));
        std::printf("%.1f\n", timer.nsecsElapsed() / 1e3);
        return 0;
    }
    QString folder = QDir::currentPath();
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        if (option == "--dir")
            folder = QFile::decodeName(argv[i + 1]);
        else if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    QTemporaryDir dir(folder + QStringLiteral("/save-bench-XXXXXX"));
    require(dir.isValid(), "a scratch folder");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    const QByteArray old = program(47 << 20);
    QByteArray next = old;
    next.replace("F250.", "F300.");
    const QString source = dir.filePath(QStringLiteral("source.nc"));
    const QString byDd = dir.filePath(QStringLiteral("dd.nc"));
    const QString replaced = dir.filePath(QStringLiteral("replaced.nc"));
    const QString inPlace = dir.filePath(QStringLiteral("inplace.nc"));
    // dd writes over a file that is there, as the saves do: like with like.
    require(platform::WriteFileAtomically(source, next).ok && platform::WriteFileAtomically(byDd, old).ok
                && platform::WriteFileAtomically(replaced, old).ok
                && platform::WriteFileAtomically(inPlace, old).ok,
            "writing the programs");
    require(::link(QFile::encodeName(inPlace).constData(), QFile::encodeName(dir.filePath(QStringLiteral("second.nc"))).constData()) == 0,
            "a second name");
    std::printf("a program of %lld bytes in %s, %d rounds\n", static_cast<long long>(old.size()), qPrintable(folder), rounds);

    Figure dd;
    Figure replacing;
    Figure placing;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray& text = round % 2 == 0 ? next : old;
        timer.start();
        require(QProcess::execute(QStringLiteral("dd"), {QStringLiteral("if=") + source, QStringLiteral("of=") + byDd,
                                                          QStringLiteral("bs=1M"), QStringLiteral("conv=fsync"),
                                                          QStringLiteral("status=none")})
                    == 0,
                "dd");
        dd.times.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        require(platform::WriteFileAtomically(replaced, text).ok, "the replacing save");
        replacing.times.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        require(platform::WriteFileAtomically(inPlace, text).ok, "the save in place");
        placing.times.push_back(timer.nsecsElapsed() / 1e6);
        // The copies of a large save go after it returned: the next round waits for them.
        while (!keptFiles(dir.filePath(QStringLiteral("data"))).isEmpty())
            QThread::msleep(5);
    }
    print("dd bs=1M conv=fsync", dd, nullptr);
    print("replacing save", replacing, &dd);
    print("save in place (texts kept)", placing, &dd);

    // The look of an open: none kept; then 20,000 records of other files
    // of the same name as saves leave them now, each in its file's folder;
    // then 20,000 more as earlier versions left them, in the kept folder
    // itself (moved into the folders of their files by the first look,
    // once; a new process after that finds them there).
    Figure empty;
    Figure crowded;
    Figure earlier;
    double first = 0;
    const int looks = 200;
    const QString kept = platform::KeptFolder();
    for (const int stage : {0, 1, 2}) {
        if (stage == 1) {
            require(QDir().mkpath(kept + QStringLiteral("/files")), "the kept folder");
            QFile::setPermissions(kept + QStringLiteral("/files"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            for (int i = 0; i < 20000; ++i) {
                const QString folder = kept + QStringLiteral("/files/i%1").arg(900000 + i, 0, 16);
                require(QDir().mkdir(folder)
                            && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
                        "a file's folder");
                QFile record(folder + QStringLiteral("/replaced.nc~i%1.6760ab12.3b9ac9ff~p0123456789ab~20260101-000000-%2.record")
                                          .arg(900000 + i, 0, 16)
                                          .arg(i));
                require(record.open(QIODevice::WriteOnly) && record.write("x") == 1, "a record");
            }
        }
        if (stage == 2) {
            for (int i = 0; i < 20000; ++i) {
                QFile record(kept + QStringLiteral("/replaced.nc~i%1.6760ab12.3b9ac9ff~p0123456789ab~20260101-000000-%2.record")
                                        .arg(950000 + i, 0, 16)
                                        .arg(i));
                require(record.open(QIODevice::WriteOnly) && record.write("x") == 1, "a record");
            }
            // The kept folder as it is a while after its last change.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
            ::utimensat(AT_FDCWD, QFile::encodeName(kept).constData(), times, 0);
            timer.start();
            require(platform::LookForKeptSaveUnreported(replaced).kind == platform::RecoveryOutcome::Kind::Nothing, "the look");
            first = timer.nsecsElapsed() / 1e3;
        }
        Figure& figure = stage == 0 ? empty : stage == 1 ? crowded : earlier;
        for (int round = 0; round < rounds; ++round) {
            timer.start();
            for (int i = 0; i < looks; ++i)
                require(platform::LookForKeptSaveUnreported(replaced).kind == platform::RecoveryOutcome::Kind::Nothing, "the look");
            figure.times.push_back(timer.nsecsElapsed() / 1e3 / looks);
        }
    }
    std::printf("%-44s %8.1f us\n", "the look, kept folder empty", empty.median());
    std::printf("%-44s %8.1f us\n", "the look, 20000 other records", crowded.median());
    std::printf("%-44s %8.1f us\n", "the look, and 20000 of earlier versions", earlier.median());
    std::printf("%-44s %8.1f us\n", "  the first, which moves them (once)", first);
    QProcess process;
    process.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), {QStringLiteral("--first-look"), replaced});
    require(process.waitForFinished(60000), "a look in a process of its own");
    std::printf("%-44s %8.1f us\n", "  the first look of a new process after that",
                QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().toDouble());
    return 0;
}
