#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvara::cli {

// Reads a list of paths (--files-from) as it arrives, so that a list larger than memory
// works and the first files are done before the list ends. Each path is taken exactly as
// written. An empty entry is an error of its own (Result::Empty), and the list goes on; a run of
// kMaxEmptyInARow of them ends it, so that an endless source of separators (-0 with /dev/zero)
// cannot keep a run busy for ever.
class FileList {
public:
    enum class Result { Path, Empty, End, Failed };

    // `name` is "-" for standard input. With `nullSeparated` each path ends in NUL, otherwise
    // in a newline, and then a NUL in a line is refused: no path can hold one, so the list is
    // most likely find -print0 output read without -0.
    FileList(const char* name, bool nullSeparated);
    ~FileList();
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    // Called whenever the next read would wait, then every 100 ms while it waits; returning
    // false gives up the list (Result::End).
    void SetIdle(std::function<bool()> idle) { idle_ = std::move(idle); }

    // The next path into `path`; on Empty and Failed, Problem() says what was wrong.
    Result Next(std::string& path);

    // "kelvara-report: cannot read the file list 'NAME': REASON" and the like, with a newline.
    const std::string& Problem() const { return problem_; }

    // Longest path accepted: far beyond what the system takes (PATH_MAX is 4096), and a bound
    // on the memory one entry can take.
    static constexpr std::size_t kMaxEntry = 65536;
    static constexpr std::size_t kMaxEmptyInARow = 1000;

private:
    Result Fail(std::string reason, bool atEntry);  // atEntry: entry_ is the one at fault
    std::string ListName() const;
    std::string EntryName() const;  // "line N" or "entry N"
    bool Fill();  // more bytes into the buffer; false at the end, on giving up or on an error

    std::string name_;
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    char separator_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;    // unread bytes are [begin_, end_)
    std::size_t scanned_ = 0;  // no separator in [begin_, scanned_)
    std::size_t end_ = 0;
    bool atEnd_ = false;    // the source has ended
    bool givenUp_ = false;  // the idle callback said stop
    bool done_ = false;     // nothing more comes from Next
    std::size_t entry_ = 0;  // the number of the entry last read, from 1
    std::size_t emptyInARow_ = 0;
    std::string reason_;    // the system's reason for a failed open or read
    std::string problem_;
    std::function<bool()> idle_;
};

}  // namespace kelvara::cli
