#include "backup_installation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/share_lock.h"
#include "support/dbfread.h"

namespace fs = std::filesystem;

namespace backup_testing {

std::vector<Row> sampleRows(int count, const std::string& prefix) {
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i) {
        Row r;
        r.id = i;
        r.name = prefix + " " + std::to_string(i);
        // Memos from a few bytes to several 64-byte blocks; one record without memo.
        if (i % 5 != 0) {
            for (int k = 0; k < i % 7 + 1; ++k)
                r.memo +=
                    "Memo " + std::to_string(i) + ":" + std::string(k * 9, 'a' + k % 26) + ";";
        }
        r.deleted = i % 3 == 0;
        rows.push_back(r);
    }
    return rows;
}

Installation::Installation(const std::string& cDriveArg) {
    char tmpl[] = "/tmp/backup_test_XXXXXX";
    root = mkdtemp(tmpl);
    inst = root + "/inst";
    media = root + "/media";
    fs::create_directories(inst);
    fs::create_directories(media);
    if (cDriveArg.empty()) {
        cDrive = root + "/c";
        fs::create_directories(cDrive);
    } else if (cDriveArg != "-") {
        cDrive = cDriveArg;
    }

    os::DriveTable drives;
    if (!cDrive.empty()) drives.add({'C', cDrive, false});
    drives.add({'Z', "/", false});
    drives.setRootLetter('Z');
    system = std::make_unique<os::System>(drives, netErr);
    db = std::make_unique<dbf::WorkAreas>(*system, errors, netErr);
    ctx = std::make_unique<Context>(Context{ui, errors, vars, netErr, *system, *db, config});

    previousCwd_ = fs::current_path().string();
    fs::current_path(inst);
    const auto sys = system->systemPath(inst);
    EXPECT_TRUE(sys.has_value());
    if (sys) {
        EXPECT_TRUE(system->changeDir(*sys));
    }
    vars.setPublic("CDIRBKP", std::string());
}

Installation::~Installation() {
    db->closeAll();
    std::error_code ec;
    fs::current_path(previousCwd_, ec);
    fs::remove_all(root, ec);
}

void Installation::makeTable(const std::string& dir, const std::string& name,
                             const std::vector<Row>& rows, bool memo) {
    fs::create_directories(host(dir));
    std::vector<dbf::FieldDef> fields{{"ID", 'N', 6, 0}, {"NAME", 'C', 20, 0}};
    if (memo) fields.push_back({"NOTE", 'M', 10, 0});
    const std::string path = ".\\" + dir + "\\" + name;
    db->create(path, fields);
    dbf::Table* t = db->use(path, "MAKER", true);
    ASSERT_NE(t, nullptr) << path;
    for (const auto& r : rows) {
        ASSERT_TRUE(t->appendBlank());
        t->replace("ID", r.id);
        t->replace("NAME", r.name);
        if (memo && !r.memo.empty()) t->replaceMemo("NOTE", r.memo);
        if (r.deleted) t->deleteRecord();
    }
    db->close("MAKER");
}

void Installation::writeFile(const std::string& relative, const std::string& bytes) {
    fs::create_directories(fs::path(host(relative)).parent_path());
    std::ofstream(host(relative), std::ios::binary) << bytes;
}

void Installation::age(const std::string& hostPath, int daysAgo) {
    const std::time_t when = std::time(nullptr) - std::time_t(daysAgo) * 86400;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = when;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, hostPath.c_str(), times, 0), 0) << hostPath;
}

std::vector<std::string> Installation::listHost(const std::string& hostDir) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(hostDir, ec)) return names;
    for (const auto& e : fs::directory_iterator(hostDir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

bool Installation::isDir(const std::string& hostPath) {
    std::error_code ec;
    return fs::is_directory(hostPath, ec);
}

bool Installation::isFile(const std::string& hostPath) {
    std::error_code ec;
    return fs::is_regular_file(hostPath, ec);
}

std::string Installation::readHost(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string readWithDbfread(const std::string& hostPath, bool memo) {
    return testing_support::dbfread(
        std::string("t = dbfread.DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')\n"
                    "for r in t:\n"
                    "    line = '%d|%s' % (r['ID'], r['NAME'])\n") +
            (memo ? "    line += '|' + (r['NOTE'] or '')\n" : "") +
            "    print(line)\n"
            "print('deleted', len(list(t.deleted)))\n",
        hostPath);
}

std::string expectedCopy(const std::vector<Row>& rows, bool memo) {
    std::string out;
    for (const auto& r : rows) {
        if (r.deleted) continue;
        out += std::to_string(r.id) + "|" + r.name;
        if (memo) out += "|" + r.memo;
        out += "\n";
    }
    return out + "deleted 0\n";
}

Holder::Holder(const std::string& hostPath, Mode mode) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    // Everything that allocates is done before the fork: the child of a process that may run
    // other threads must keep to plain system calls.
    const std::string cdx = hostPath.substr(0, hostPath.size() - 3) + "CDX";
    const bool compound = access(cdx.c_str(), F_OK) == 0;
    pid_ = fork();
    if (pid_ == 0) {
        // Only its own pipe ends: a release end of another holder kept open here would keep
        // that holder waiting for ever.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != ready[1] && fd != release[0]) close(fd);
        const int fd = open(hostPath.c_str(), O_RDWR | O_CLOEXEC);
        bool ok =
            fd >= 0 && os::acquireShareMode(fd, mode == Mode::Exclusive) == os::ShareResult::Ok;
        if (ok && mode != Mode::Exclusive) {
            unsigned char header[12] = {};
            ok = pread(fd, header, sizeof header, 0) == sizeof header;
            const int64_t headerLength = header[8] | header[9] << 8;
            // The FoxPro lock scheme: below 0x7FFFFFFE for tables with a compound index,
            // above 0x40000000 at the records' own offsets for the others.
            if (mode == Mode::RecordLock) {
                const int64_t at = compound ? 0x7FFFFFFELL - 1 : 0x40000000LL + headerLength;
                ok = ok && os::tryLockRange(fd, at, 1, true);
            } else {
                ok = ok &&
                     (compound ? os::tryLockRange(fd, 0x7FFFFFFELL - 0x07FFFFFF, 0x07FFFFFF, true)
                               : os::tryLockRange(fd, 0x40000000LL, 0x3FFFFFFD, true));
            }
        }
        const char c = ok ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        char dummy;
        while (read(release[0], &dummy, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 0;
    holding_ = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
    EXPECT_TRUE(holding_) << "the second process could not hold " << hostPath;
}

Holder::~Holder() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

}  // namespace backup_testing
