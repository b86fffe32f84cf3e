#include "table.h"

#include <stdexcept>

#include "../os/system.h"
#include "../runtime/error_handler.h"
#include "dbf_failure.h"
#include "field_codec.h"
#include "system_paths.h"
#include "table_impl.h"

namespace dbf {

namespace {

// Runs one table operation; a failure goes to the error handler, which may ask to try again,
// else the operation gives `fallback`.
template <class R, class F>
R guarded(TableImpl& t, R fallback, F&& f) {
    for (;;) {
        try {
            return f();
        } catch (const DbfFailure& e) {
            if (!t.report(e)) return fallback;
        }
    }
}

template <class F>
void guardedVoid(TableImpl& t, F&& f) {
    guarded(t, 0, [&] {
        f();
        return 0;
    });
}

}  // namespace

Table::Table(std::unique_ptr<TableImpl> impl) : impl_(std::move(impl)) {
    impl_->setOwner(this);
}
Table::~Table() = default;

const std::string& Table::alias() const {
    return impl_->alias();
}
const std::string& Table::path() const {
    return impl_->path();
}
const std::string& Table::hostPath() const {
    return impl_->hostPath();
}
bool Table::exclusive() const {
    return impl_->exclusive();
}
const std::vector<FieldDef>& Table::fields() const {
    return impl_->fields();
}
int Table::fieldIndex(const std::string& name) const {
    return impl_->fieldIndex(name);
}

void Table::goTop() {
    guardedVoid(*impl_, [&] { impl_->goTop(); });
}
void Table::goBottom() {
    guardedVoid(*impl_, [&] { impl_->goBottom(); });
}
void Table::skip(long count) {
    guardedVoid(*impl_, [&] { impl_->skip(count); });
}
void Table::goTo(uint32_t recno) {
    guardedVoid(*impl_, [&] { impl_->goTo(recno); });
}
bool Table::eof() const {
    return impl_->eof();
}
bool Table::bof() const {
    return impl_->bof();
}
uint32_t Table::recNo() const {
    return impl_->recNo();
}
uint32_t Table::recCount() const {
    return impl_->recCount();
}
bool Table::deleted() const {
    return impl_->deleted();
}

std::string Table::str(const std::string& field) const {
    return guarded(*impl_, std::string(), [&] {
        return std::string(impl_->fieldBytes(impl_->requireField(field, "FIELD")));
    });
}

std::string_view Table::view(const std::string& field) const {
    return guarded(*impl_, std::string_view(),
                   [&] { return impl_->fieldBytes(impl_->requireField(field, "FIELD")); });
}

double Table::num(const std::string& field) const {
    return guarded(*impl_, 0.0, [&] {
        int i = impl_->requireField(field, "FIELD");
        return codec::readNumber(impl_->fields()[size_t(i)], impl_->fieldBytes(i));
    });
}

rt::Date Table::date(const std::string& field) const {
    return guarded(*impl_, rt::Date(), [&] {
        int i = impl_->requireField(field, "FIELD");
        return codec::readDate(impl_->fields()[size_t(i)], impl_->fieldBytes(i));
    });
}

bool Table::logical(const std::string& field) const {
    return guarded(*impl_, false, [&] {
        int i = impl_->requireField(field, "FIELD");
        return codec::readLogical(impl_->fields()[size_t(i)], impl_->fieldBytes(i));
    });
}

std::string Table::memo(const std::string& field) const {
    return guarded(*impl_, std::string(),
                   [&] { return impl_->memo(impl_->requireField(field, "FIELD")); });
}

bool Table::isBlank(const std::string& field) const {
    return guarded(*impl_, true, [&] {
        std::string_view b = impl_->fieldBytes(impl_->requireField(field, "FIELD"));
        bool zeros = !b.empty();
        for (char c : b) zeros = zeros && c == '\0';
        return codec::allBlank(b) || zeros;
    });
}

void Table::replace(const std::string& field, const std::string& text) {
    guardedVoid(*impl_, [&] { impl_->replaceText(impl_->requireField(field, "REPLACE"), text); });
}
void Table::replace(const std::string& field, double number) {
    guardedVoid(*impl_,
                [&] { impl_->replaceNumber(impl_->requireField(field, "REPLACE"), number); });
}
void Table::replace(const std::string& field, rt::Date date) {
    guardedVoid(*impl_, [&] { impl_->replaceDate(impl_->requireField(field, "REPLACE"), date); });
}
void Table::replace(const std::string& field, bool value) {
    guardedVoid(*impl_,
                [&] { impl_->replaceLogical(impl_->requireField(field, "REPLACE"), value); });
}
void Table::replaceMemo(const std::string& field, const std::string& bytes) {
    guardedVoid(*impl_, [&] { impl_->replaceMemo(impl_->requireField(field, "REPLACE"), bytes); });
}

std::string_view Table::view(int field) const {
    return guarded(*impl_, std::string_view(),
                   [&] { return impl_->fieldBytes(impl_->requireIndex(field, "FIELD")); });
}

double Table::num(int field) const {
    return guarded(*impl_, 0.0, [&] {
        int i = impl_->requireIndex(field, "FIELD");
        return codec::readNumber(impl_->fields()[size_t(i)], impl_->fieldBytes(i));
    });
}

rt::Date Table::date(int field) const {
    return guarded(*impl_, rt::Date(), [&] {
        int i = impl_->requireIndex(field, "FIELD");
        return codec::readDate(impl_->fields()[size_t(i)], impl_->fieldBytes(i));
    });
}

bool Table::logical(int field) const {
    return guarded(*impl_, false, [&] {
        int i = impl_->requireIndex(field, "FIELD");
        return codec::readLogical(impl_->fields()[size_t(i)], impl_->fieldBytes(i));
    });
}

void Table::replace(int field, std::string_view text) {
    guardedVoid(*impl_, [&] { impl_->replaceText(impl_->requireIndex(field, "REPLACE"), text); });
}
void Table::replace(int field, double number) {
    guardedVoid(*impl_,
                [&] { impl_->replaceNumber(impl_->requireIndex(field, "REPLACE"), number); });
}
void Table::replace(int field, rt::Date date) {
    guardedVoid(*impl_, [&] { impl_->replaceDate(impl_->requireIndex(field, "REPLACE"), date); });
}
void Table::replace(int field, bool value) {
    guardedVoid(*impl_,
                [&] { impl_->replaceLogical(impl_->requireIndex(field, "REPLACE"), value); });
}

bool Table::appendBlank() {
    return guarded(*impl_, false, [&] { return impl_->appendBlank(); });
}
void Table::deleteRecord() {
    guardedVoid(*impl_, [&] { impl_->deleteRecord(); });
}

bool Table::lockRecord() {
    return guarded(*impl_, false, [&] { return impl_->lockRecord(); });
}
bool Table::lockFile() {
    return guarded(*impl_, false, [&] { return impl_->lockFile(); });
}
void Table::unlock() {
    guardedVoid(*impl_, [&] { impl_->unlock(); });
}

void Table::clearIndexes() {
    guardedVoid(*impl_, [&] { impl_->clearIndexes(); });
}

void Table::addIndex(const std::string& path) {
    guardedVoid(*impl_, [&] {
        std::string host = resolveSystemPath(impl_->system(), withDefaultExtension(path, ".cdx"),
                                             rt::gencode::kOpen);
        // A file already in the list (the same-named index opened with the table) is not
        // opened a second time: two copies of one file would each cache its pages.
        if (impl_->useOpenIndex(host)) return;
        std::unique_ptr<IndexFile> file = openCdx(host, true, impl_->errors(), !impl_->exclusive());
        if (file) impl_->addIndex(host, std::move(file));
    });
}

void Table::createIndex(const std::string& path, const IndexSpec& spec) {
    guardedVoid(*impl_, [&] {
        std::string host = resolveSystemPath(impl_->system(), withDefaultExtension(path, ".cdx"),
                                             rt::gencode::kCreate);
        impl_->createIndex(host, spec);
    });
}

void Table::setOrder(int order) {
    guardedVoid(*impl_, [&] { impl_->setOrder(order); });
}
int Table::order() const {
    return impl_->order();
}
int Table::orderCount() const {
    return impl_->orderCount();
}
bool Table::seek(const KeyValue& key) {
    return guarded(*impl_, false, [&] { return impl_->seek(key); });
}
bool Table::found() const {
    return impl_->found();
}

void Table::setFilter(std::function<bool(const Table&)> filter) {
    impl_->setFilter(std::move(filter));
}
void Table::clearFilter() {
    impl_->clearFilter();
}

void Table::copyTo(const std::string& path) {
    guardedVoid(*impl_, [&] {
        std::string host = resolveSystemPath(impl_->system(), withDefaultExtension(path, ".dbf"),
                                             rt::gencode::kCreate);
        impl_->copyTo(host);
    });
}

void Table::copyToText(const std::string& path,
                       const std::function<bool(const Table&)>& condition) {
    guardedVoid(*impl_, [&] {
        std::string host = resolveSystemPath(impl_->system(), path, rt::gencode::kCreate);
        impl_->copyToText(host, condition);
    });
}

void Table::flush() {
    guardedVoid(*impl_, [&] { impl_->flush(); });
}

}  // namespace dbf
