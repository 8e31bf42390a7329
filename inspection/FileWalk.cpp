#include "inspection/FileWalk.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/AsciiCase.h"
#include "platform/File.h"
#include "platform/FileException.h"
#include "platform/WebAddress.h"

namespace kelvara::inspection {

namespace {

struct Entry {
    std::string name;
    bool folder;  // a real folder, not a link to one
};

using Unreadable = std::function<bool(const std::string&, int, const std::string&)>;

bool WalkFolder(const std::string& folder, const std::function<bool(const std::string&)>& visit,
                const Unreadable& unreadable) {
    std::vector<Entry> entries;
    {
        DIR* directory = ::opendir(folder.c_str());
        if (directory == nullptr) {
            return unreadable(folder, errno, {});
        }
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        while (const dirent* item = ::readdir(directory)) {
            const std::string name = item->d_name;
            if (name == "." || name == "..") continue;
            bool isFolder = item->d_type == DT_DIR;
            if (item->d_type == DT_UNKNOWN) {
                struct stat status {};
                isFolder = ::lstat((prefix + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
            }
            if (isFolder || HasAviExtension(name)) entries.push_back({prefix + name, isFolder});
        }
        ::closedir(directory);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (const Entry& entry : entries) {
        if (!(entry.folder ? WalkFolder(entry.name, visit, unreadable) : visit(entry.name))) return false;
    }
    return true;
}

}  // namespace

bool HasAviExtension(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    using platform::AsciiToLower;
    return tail[0] == '.' && AsciiToLower(tail[1]) == 'a' && AsciiToLower(tail[2]) == 'v' && AsciiToLower(tail[3]) == 'i';
}

bool WalkFiles(const std::vector<const char*>& files, bool recursive,
               const std::function<bool(const std::string&)>& visit,
               const Unreadable& unreadable) {
    for (const char* file : files) {
        if (recursive && platform::IsS3Address(file)) {
            try {
                if (!platform::File::ListRemote(file, visit)) return false;
            } catch (const platform::FileException& failure) {
                if (!unreadable(file, 0, failure.reason())) return false;
            }
            continue;
        }
        // A web address is a file: it is never looked up on the local disk, and -r does not
        // apply to it (a server gives no listing to walk).
        if (platform::IsWebAddress(file)) {
            if (!visit(file)) return false;
            continue;
        }
        struct stat status {};
        // A FILE named on the command line is followed even when it is a link to a folder.
        const bool folder = recursive && ::stat(file, &status) == 0 && S_ISDIR(status.st_mode);
        if (!(folder ? WalkFolder(file, visit, unreadable) : visit(file))) return false;
    }
    return true;
}

}  // namespace kelvara::inspection
