// Memo blocks handed out at once by stations of this engine and by stations of another xBase
// program, each a process of its own, all appending records with memos to one shared table.
// The other program is a small helper written here the way the xBase programs on Linux do it:
// the memo file's byte 0 locked exclusively (a POSIX lock of the process, not an open-file
// lock), the next free block read from the header, the memo and the new header written, the
// lock given back; then the record appended under the table's append lock. Afterwards every
// record holds its own memo, no block belongs to two records, and the header's next free block
// lies past every block in use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"
#include "platform/os/lock_offsets.h"
#include "stations_test_support.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;
using dbf_test::startProcess;
using dbf_test::Station;
using dbf_test::waitProcess;

constexpr int kEngineStations = 2;
constexpr int kOtherStations = 2;
constexpr int kAppends = 1000;  // per station
constexpr int kRepetitions = 10;
constexpr uint32_t kBlockSize = 64;

// CODIGO of a record: the station and the record's place in its sequence.
std::string codeOf(int station, int seq) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "S%d-%05d", station, seq);
    return buf;
}

// Its memo: the code, then letters up to a length of one to six blocks.
std::string memoOf(int station, int seq) {
    std::string memo = codeOf(station, seq) + ":";
    const size_t length = 10 + size_t(seq * 37 + station * 101) % 360;
    while (memo.size() < length) memo += char('a' + (memo.size() + size_t(station)) % 26);
    return memo;
}

uint32_t le32(const char* p) {
    return uint8_t(p[0]) | uint8_t(p[1]) << 8 | uint8_t(p[2]) << 16 | uint32_t(uint8_t(p[3])) << 24;
}
uint32_t be32(const char* p) {
    return uint32_t(uint8_t(p[0])) << 24 | uint8_t(p[1]) << 16 | uint8_t(p[2]) << 8 | uint8_t(p[3]);
}
void putLe32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char(v >> (8 * i));
}
void putBe32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char(v >> (24 - 8 * i));
}

// The process-owned POSIX lock of the other xBase programs, waited for.
bool posixLock(int fd, int64_t start, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    while (::fcntl(fd, F_SETLKW, &fl) != 0)
        if (errno != EINTR) return false;
    return true;
}

bool writeAt(int fd, const std::string& bytes, off_t at) {
    return ::pwrite(fd, bytes.data(), bytes.size(), at) == ssize_t(bytes.size());
}

class MemoStations : public DbfTest {
  protected:
    void makeTable() { db_->create("C:\\T.DBF", {{"CODIGO", 'C', 8, 0}, {"OBS", 'M', 10, 0}}); }

    pid_t startEngineStation(int station) {
        const auto root = root_;
        return startProcess([=] {
            Station s(root);
            dbf::Table* t = s.db->use("C:\\T.DBF");
            if (!t) return 1;
            for (int seq = 1; seq <= kAppends; ++seq) {
                while (!t->appendBlank()) {
                    // Refused (the network-error flag): another station kept the append lock.
                }
                t->replace("CODIGO", codeOf(station, seq));
                t->replaceMemo("OBS", memoOf(station, seq));
            }
            t->unlock();
            s.db->closeAll();
            return 0;
        });
    }

    pid_t startOtherProgram(int station) {
        const std::string dbfPath = (root_ / "T.DBF").string(),
                          fptPath = (root_ / "T.FPT").string();
        return startProcess([=] {
            const int dbf = ::open(dbfPath.c_str(), O_RDWR), fpt = ::open(fptPath.c_str(), O_RDWR);
            if (dbf < 0 || fpt < 0) return 1;
            char head[12];
            if (::pread(dbf, head, sizeof head, 0) != ssize_t(sizeof head)) return 1;
            const uint32_t headerLen = uint8_t(head[8]) | uint8_t(head[9]) << 8;
            const uint32_t recLen = uint8_t(head[10]) | uint8_t(head[11]) << 8;
            for (int seq = 1; seq <= kAppends; ++seq) {
                const std::string memo = memoOf(station, seq);
                const uint32_t blocks = uint32_t(8 + memo.size() + kBlockSize - 1) / kBlockSize;
                // The memo's blocks, under byte 0 of the memo file.
                if (!posixLock(fpt, os::locks::kMemoByte, F_WRLCK)) return 1;
                char next[4];
                if (::pread(fpt, next, 4, 0) != 4) return 1;
                const uint32_t block = be32(next);
                std::string bytes(size_t(blocks) * kBlockSize, '\0');
                putBe32(bytes.data(), 1);
                putBe32(bytes.data() + 4, uint32_t(memo.size()));
                bytes.replace(8, memo.size(), memo);
                putBe32(next, block + blocks);
                if (!writeAt(fpt, bytes, off_t(block) * kBlockSize) ||
                    !writeAt(fpt, std::string(next, 4), 0))
                    return 1;
                posixLock(fpt, os::locks::kMemoByte, F_UNLCK);
                // The record pointing at it, under the table's append lock.
                char record[32];
                std::snprintf(record, sizeof record, " %-8s%10u", codeOf(station, seq).c_str(),
                              block);  // the deleted flag, CODIGO, OBS: recLen bytes
                if (!posixLock(dbf, os::locks::kPlainBase, F_WRLCK)) return 1;
                char count[4];
                if (::pread(dbf, count, 4, 4) != 4) return 1;
                const uint32_t n = le32(count);
                putLe32(count, n + 1);
                if (!writeAt(dbf, std::string(record, recLen) + "\x1A",
                             off_t(headerLen) + off_t(n) * recLen) ||
                    !writeAt(dbf, std::string(count, 4), 4))
                    return 1;
                posixLock(dbf, os::locks::kPlainBase, F_UNLCK);
            }
            return 0;
        });
    }

    // What the files hold, read byte by byte: every fault found, or "".
    std::string check() {
        const std::string dbf = readFile(root_ / "T.DBF"), fpt = readFile(root_ / "T.FPT");
        const uint32_t count = le32(dbf.data() + 4);
        const uint32_t headerLen = uint8_t(dbf[8]) | uint8_t(dbf[9]) << 8;
        const uint32_t recLen = uint8_t(dbf[10]) | uint8_t(dbf[11]) << 8;
        const int stations = kEngineStations + kOtherStations;
        std::string faults;
        if (count != uint32_t(stations * kAppends))
            faults += "record count " + std::to_string(count) + "\n";
        std::map<uint32_t, uint32_t> used;  // first block -> blocks, of every record's memo
        std::set<std::string> codes;
        for (uint32_t r = 0; r < count && faults.size() < 2000; ++r) {
            const std::string rec = dbf.substr(headerLen + size_t(r) * recLen, recLen);
            const std::string code = rec.substr(1, 8);
            const uint32_t block = uint32_t(std::strtoul(rec.substr(9, 10).c_str(), nullptr, 10));
            const int station = code[1] - '0', seq = std::atoi(code.c_str() + 3);
            const std::string want = memoOf(station, seq);
            const uint64_t at = uint64_t(block) * kBlockSize;
            std::string got = "(past the end)";
            if (at + 8 <= fpt.size())
                got = fpt.substr(at + 8, std::min<size_t>(be32(&fpt[at + 4]), 1000));
            if (!codes.insert(code).second) faults += "record " + code + " twice\n";
            if (got != want) faults += "record " + code + " holds " + got.substr(0, 12) + "\n";
            const uint32_t blocks = uint32_t(8 + want.size() + kBlockSize - 1) / kBlockSize;
            auto [it, fresh] = used.emplace(block, blocks);
            if (!fresh) faults += "block " + std::to_string(block) + " claimed twice\n";
        }
        uint32_t end = 0;
        for (const auto& [block, blocks] : used) {
            if (block < end) faults += "block " + std::to_string(block) + " inside another memo\n";
            end = std::max(end, block + blocks);
        }
        if (be32(fpt.data()) < end)
            faults += "next free block " + std::to_string(be32(fpt.data())) + " below " +
                      std::to_string(end) + "\n";
        return faults;
    }
};

TEST_F(MemoStations, EngineAndOtherProgramStationsNeverShareABlock) {
    for (int rep = 0; rep < kRepetitions; ++rep) {
        makeTable();
        std::vector<pid_t> pids;
        for (int s = 0; s < kEngineStations; ++s) pids.push_back(startEngineStation(s));
        for (int s = 0; s < kOtherStations; ++s)
            pids.push_back(startOtherProgram(kEngineStations + s));
        for (pid_t pid : pids) ASSERT_EQ(waitProcess(pid), 0) << "repetition " << rep;
        const std::string faults = check();
        ASSERT_EQ(faults, "") << "repetition " << rep;
    }
}

}  // namespace
