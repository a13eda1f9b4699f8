#pragma once
// What went wrong with a file, said as data. The words are the program's
// (shell/SaveMessages for the suite), set once at start with SetFileWords,
// else the system's for the error number.

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// Why a folder or file the suite keeps its own things in (the kept folder
// and what lies in it, the sockets' folder) is not to be relied on.
struct Distrust {
    enum class Why {
        None,
        NoHome,          // there is no home folder to keep texts in
        NotAbsolute,     // its path is no absolute one
        OthersOwn,       // it belongs to another user
        OthersMayWrite,  // other users may write it
        OpenToOthers,    // other users may read or enter it
        ThroughDotDot,   // it is reached through ".."
        Missing,         // it is not there
        Link,            // it is a symbolic link
        NotFolder,       // it is no folder
        NotRegular,      // it is no regular file
        System,          // the system's error (errorNumber)
    };
    Why why = Why::None;
    bool isFolder = true;  // a folder; else a file (a record)
    QByteArray where;      // its path
    int errorNumber = 0;   // Why::System
    explicit operator bool() const { return why != Why::None; }
};

// Why a kept text could not be read, or its save not left as it is.
struct KeptTrouble {
    enum class What { None, NoRecord, Distrust, SaveGoingOn, RecordUnread, NewNotKept, OldDamaged, CopyUnread,
                      CopyNotWhole, System };
    What what = What::None;
    QString path;         // the record or copy concerned
    int errorNumber = 0;  // CopyUnread, System
    Distrust distrust{};
    explicit operator bool() const { return what != What::None; }
};

struct WriteOutcome;
struct ReadOutcome;

// The program's words for each kind of trouble.
struct FileWords {
    std::function<QString(const WriteOutcome&)> write;  // the cause of a failed write
    std::function<QString(const ReadOutcome&)> read;    // the cause of a failed read
    std::function<QString(const Distrust&)> distrust;   // what is not to be relied on, and why
    std::function<QString(const KeptTrouble&)> kept;    // why a kept text could not be had
};

// Sets the process's words (before any thread writes or reads a file).
void SetFileWords(FileWords words);

// The trouble in the program's words, else the system's.
QString WordsOf(const WriteOutcome& outcome);
QString WordsOf(const ReadOutcome& outcome);
QString WordsOf(const Distrust& distrust);
QString WordsOf(const KeptTrouble& trouble);

}  // namespace platform
