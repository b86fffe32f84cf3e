// dbfdump: prints a table's compound-index orders, walks and seeks them as stored (deleted
// records not hidden), and lists its records, for tests and diagnosis.
//   dbfdump info T.dbf
//   dbfdump walk T.dbf N
//   dbfdump seek T.dbf N TYPE VALUE      (TYPE C, N, D as yyyymmdd or 00000000, or L)
//   dbfdump recs T.dbf
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "dbf_snapshot.h"
#include "platform/dbf/index_file.h"
#include "platform/runtime/ascii_case.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/silent_ui.h"

namespace {

// No dialogs in a command-line tool: every error is printed and ends the run.
class NoUi : public rt::SilentUi {
  public:
};

class PrintingErrors : public rt::ErrorHandler {
  public:
    explicit PrintingErrors(rt::Ui& ui) : rt::ErrorHandler(ui) {}
    rt::ErrorAction raise(const rt::Error& e) override { throw std::runtime_error(e.summary()); }
};

// The same-named compound index, its name matched without regard to case.
std::string indexPathFor(const std::string& dbfPath) {
    namespace fs = std::filesystem;
    const fs::path p(dbfPath);
    const std::string want = rt::lowerAscii(p.stem().string() + ".cdx");
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    for (const auto& e : fs::directory_iterator(dir)) {
        if (rt::lowerAscii(e.path().filename().string()) == want) return e.path().string();
    }
    throw std::runtime_error(dbfPath + ": no compound index of the same name");
}

std::string number(double v) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string showKey(const dbf::IndexOrder& o) {
    const std::string_view k = o.key();
    switch (o.info().keyType) {
        case 'N':
            return number(dbf::decodeNumericKey(k));
        case 'D': {
            const double v = dbf::decodeNumericKey(k);
            if (v == 0.0) return "D:";
            if (!(v >= 1.0 && v < 1e8)) return "D:?" + number(v);  // no day a table can hold
            return "D:" + rt::Date::fromJulian(int64_t(v)).dtos();
        }
        case 'L':
            return std::string(k.substr(0, 1));
        default:
            return "\"" + std::string(k) + "\"";
    }
}

struct Opened {
    std::unique_ptr<DbfSnapshot> table;
    std::unique_ptr<dbf::IndexFile> index;
};

Opened openBoth(const std::string& dbfPath, rt::ErrorHandler& errors) {
    Opened o;
    o.table = std::make_unique<DbfSnapshot>(dbfPath);
    o.index = dbf::openCdx(indexPathFor(dbfPath), false, errors);
    if (!o.index) throw std::runtime_error(dbfPath + ": index not opened");
    for (int i = 0; i < o.index->orderCount(); ++i) {
        auto& order = o.index->order(i);
        const char t = dbf::keyTypeOfExpression(order.info().keyExpression, order.info().keyLength,
                                                o.table->fields());
        if (t && t != order.info().keyType) order.setKeyType(t);
    }
    return o;
}

dbf::IndexOrder& orderAt(Opened& o, const std::string& arg) {
    const int n = std::atoi(arg.c_str());
    if (n < 1 || n > o.index->orderCount()) throw std::runtime_error("no order " + arg);
    return o.index->order(n - 1);
}

int usage() {
    std::cerr
        << "usage: dbfdump info T.dbf | walk T.dbf N | seek T.dbf N C|N|D|L VALUE | recs T.dbf\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string cmd = argv[1], path = argv[2];
    NoUi ui;
    PrintingErrors errors(ui);
    try {
        if (cmd == "info") {
            Opened o = openBoth(path, errors);
            for (int i = 0; i < o.index->orderCount(); ++i) {
                auto& order = o.index->order(i);
                const dbf::TagInfo& t = order.info();
                size_t keys = 0;
                for (bool ok = order.first(); ok; ok = order.next()) ++keys;
                std::printf(
                    "order %d tag=%s key=[%s] for=[%s] type=%c len=%d descend=%c unique=%c "
                    "keycount=%zu\n",
                    i + 1, t.name.c_str(), t.keyExpression.c_str(), t.forExpression.c_str(),
                    t.keyType, t.keyLength, t.descending ? 'T' : 'F', t.unique ? 'T' : 'F', keys);
            }
        } else if (cmd == "walk" && argc == 4) {
            Opened o = openBoth(path, errors);
            auto& order = orderAt(o, argv[3]);
            for (bool ok = order.first(); ok; ok = order.next())
                std::printf("%u\t%c\t%s\n", order.recno(),
                            o.table->deleted(order.recno()) ? '*' : ' ', showKey(order).c_str());
        } else if (cmd == "seek" && argc == 6) {
            Opened o = openBoth(path, errors);
            auto& order = orderAt(o, argv[3]);
            const std::string type = argv[4], value = argv[5];
            std::string key;
            if (type == "C") {
                key = value;  // a shorter text seeks the first key beginning with it
            } else if (type == "N") {
                key = dbf::encodeKey(std::strtod(value.c_str(), nullptr), 'N', 8);
            } else if (type == "D") {
                // Eight zeros are a blank date, as a date field holding them reads.
                auto d = value == "00000000" ? std::optional<rt::Date>(rt::Date())
                                             : rt::Date::parseDtos(value);
                if (!d) throw std::runtime_error("not a date: " + value);
                key = dbf::encodeKey(*d, 'D', 8);
            } else if (type == "L") {
                const char c = rt::upperAscii(value.empty() ? 'F' : value[value[0] == '.' ? 1 : 0]);
                key = dbf::encodeKey(c == 'T' || c == 'Y', 'L', order.info().keyLength);
            } else {
                return usage();
            }
            const bool found = order.seek(key);
            // Not found: at the end, as a table seek leaves it.
            const bool eof = !found || order.atEnd();
            std::printf("found=%c eof=%c recno=%u\n", found ? 'T' : 'F', eof ? 'T' : 'F',
                        eof ? o.table->recordCount() + 1 : order.recno());
        } else if (cmd == "recs") {
            DbfSnapshot t(path);
            const auto offsets = t.offsets();
            for (uint32_t n = 1; n <= t.recordCount(); ++n) {
                const std::string_view r = t.record(n);
                std::string line = std::to_string(n) + "\t" + (r[0] == '*' ? "*" : " ");
                for (size_t i = 0; i < t.fields().size(); ++i) {
                    const auto& f = t.fields()[i];
                    const std::string_view bytes = r.substr(offsets[i], size_t(f.length));
                    line += "\t";
                    const bool memo = f.type && std::strchr("MGPW", f.type);
                    if (memo && f.length == 4) {
                        // FoxPro tables keep the memo block number as a binary integer.
                        uint32_t block = 0;
                        for (int b = 3; b >= 0; --b)
                            block = (block << 8) | uint8_t(bytes[size_t(b)]);
                        line += std::to_string(block);
                    } else if (memo || (f.type && std::strchr("CNDLF", f.type))) {
                        line += bytes;
                    } else {  // binary field types shown as hex
                        static const char* hex = "0123456789abcdef";
                        for (unsigned char c : bytes) line += hex[c >> 4], line += hex[c & 15];
                    }
                }
                std::printf("%s\n", line.c_str());
            }
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::cerr << "dbfdump: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
