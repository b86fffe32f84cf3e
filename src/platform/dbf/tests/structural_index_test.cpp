// The table's own compound index as other programs find it: the table header's flag that says
// it exists, and a tag header whose words place the key and FOR expressions. Read back by
// independent readers: a parser of the published layout written here in Python, Perl's
// XBase::Index, and Debian's python3-dbf and python3-dbfread for the table itself.
#include <gtest/gtest.h>

#include "dbf_fixture.h"
#include "platform/dbf/table.h"

namespace {

using dbf_test::DbfTest;
using dbf_test::readFile;

class StructuralIndex : public DbfTest {
  protected:
    // CLIENTES: CODIGO C6, NOME C10, VALOR N8.2; records 2 and 5 deleted.
    dbf::Table* clients() {
        db_->create("C:\\CLIENTES.DBF",
                    {{"CODIGO", 'C', 6, 0}, {"NOME", 'C', 10, 0}, {"VALOR", 'N', 8, 2}});
        dbf::Table* t = db_->use("C:\\CLIENTES.DBF", "CLI", true);
        const char* names[] = {"bia", "ana", "caio", "ana", "davi", "eva"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(t->appendBlank());
            t->replace("CODIGO", "C" + std::to_string(100 + i));
            t->replace("NOME", names[i]);
            t->replace("VALOR", i * 2.5);
            if (i == 1 || i == 4) t->deleteRecord();
        }
        return t;
    }
    static dbf::IndexSpec activeByName() {
        dbf::IndexSpec s;
        s.keyExpression = "UPPER(NOME)";
        s.keyType = 'C';
        s.keyLength = 10;
        s.key = [](const dbf::Table& t) {
            std::string k = t.str("NOME");
            for (char& c : k)
                if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            return dbf::KeyValue(k);
        };
        s.forExpression = "!DELETED()";
        s.forCondition = [](const dbf::Table& t) { return !t.deleted(); };
        return s;
    }
    uint8_t tableFlags(const char* name) {
        const std::string h = readFile(root_ / name);
        return h.size() > 28 ? uint8_t(h[28]) : 0xFF;
    }
};

// The tag header as the published description of the compound index lays it out: the
// directory's one leaf names the tag and gives its header's offset; in that header, the words
// at 504 to 510 give where the FOR and key expressions start in the pool at 512 and their
// lengths, each NUL included.
const char* kTagHeaderReader = R"(
import glob, struct
data = open(glob.glob('[Cc][Ll][Ii][Ee][Nn][Tt][Ee][Ss].[Cc][Dd][Xx]')[0], 'rb').read()
root = struct.unpack_from('<I', data, 0)[0]
leaf = data[root:root + 512]
count = struct.unpack_from('<H', leaf, 2)[0]
mask = struct.unpack_from('<I', leaf, 14)[0]
rbits, dbits, tbits, ibytes = leaf[20], leaf[21], leaf[22], leaf[23]
info = int.from_bytes(leaf[24:24 + ibytes], 'little')
header = info & mask
trail = (info >> (rbits + dbits)) & ((1 << tbits) - 1)
name = leaf[512 - (10 - trail):].decode()
h = data[header:header + 1024]
for_start, for_len, key_start, key_len = struct.unpack_from('<4H', h, 504)
pool = h[512:]
print(count, name, h[14] & 0x08 != 0, key_start, for_start == key_len)
print(pool[key_start:key_start + key_len - 1].decode())
print(pool[for_start:for_start + for_len - 1].decode())
)";

TEST_F(StructuralIndex, ForTagAndTableFlagAreWhatOtherProgramsRead) {
    dbf::Table* t = clients();
    EXPECT_EQ(tableFlags("CLIENTES.DBF") & 0x01, 0);
    t->createIndex("C:\\CLIENTES", activeByName());
    std::vector<std::string> names;
    for (t->goTop(); !t->eof(); t->skip()) names.push_back(t->str("NOME"));
    EXPECT_EQ(names,
              (std::vector<std::string>{"ana       ", "bia       ", "caio      ", "eva       "}));
    db_->closeAll();
    EXPECT_EQ(tableFlags("CLIENTES.DBF") & 0x01, 0x01);

    int status = -1;
    std::string out = dbf_test::python(kTagHeaderReader, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "1 CLIENTES True 0 True\nUPPER(NOME)\n!DELETED()\n");

    if (std::system("/usr/bin/perl -MXBase::Index -e1 >/dev/null 2>&1") == 0) {
        out = dbf_test::perl(R"(
use XBase::Index;
my $i = XBase::Index->new('CLIENTES.cdx', 'tag' => 'CLIENTES', 'type' => 'char')
    or die XBase::Index->errstr;
print "$i->{'key_string'}|$i->{'for_string'}\n";
$i->prepare_select;
while (my ($k, $r) = $i->fetch) { print "$r " }
print "\n";
)",
                             &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, "UPPER(NOME)|!DELETED()\n4 1 3 6 \n");
    }

    // The flag does not keep the table from the readers that ignore indexes.
    out = dbf_test::python(R"(
import dbf, dbfread
r = dbfread.DBF('CLIENTES.DBF')
print(len(list(r)), len(list(r.deleted)))
t = dbf.Table('CLIENTES.DBF'); t.open()
print(len(t), [r.nome.strip() for r in t if not dbf.is_deleted(r)])
t.close()
)",
                           &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "4 2\n6 ['bia', 'caio', 'ana', 'eva']\n");
    EXPECT_TRUE(errorLines().empty()) << ::testing::PrintToString(errorLines());
}

TEST_F(StructuralIndex, OnlyTheTablesOwnIndexSetsTheFlag) {
    dbf::Table* t = clients();
    // An index file of another name is no structural index.
    t->createIndex("C:\\NOMES", activeByName());
    t->copyTo("C:\\COPIA");
    db_->closeAll();
    EXPECT_EQ(tableFlags("CLIENTES.DBF") & 0x01, 0);

    t = db_->use("C:\\CLIENTES.DBF", "CLI", true);
    t->createIndex("C:\\clientes.cdx", activeByName());
    t->copyTo("C:\\COPIA");
    db_->closeAll();
    EXPECT_EQ(tableFlags("CLIENTES.DBF") & 0x01, 0x01);
    // A copy carries no index, nor the flag.
    EXPECT_EQ(tableFlags("COPIA.dbf") & 0x01, 0);
    // Nor does a table created again over it, whose old index is gone.
    db_->create("C:\\CLIENTES.DBF", {{"CODIGO", 'C', 6, 0}});
    EXPECT_EQ(tableFlags("CLIENTES.DBF") & 0x01, 0);
    EXPECT_FALSE(std::filesystem::exists(root_ / "clientes.cdx"));
    EXPECT_TRUE(errorLines().empty()) << ::testing::PrintToString(errorLines());
}

}  // namespace
