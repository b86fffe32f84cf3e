#pragma once
// The fields of one table that a step reads or fills record after record, their positions
// looked up once. A field the table lacks is reached by its name, so that the engine's error
// names it and the table.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/key_value.h"
#include "platform/dbf/table.h"

namespace accounting {

class FieldSet {
  public:
    FieldSet(dbf::Table& table, std::initializer_list<std::string> names);

    std::string_view view(int i) const;
    double num(int i) const;
    rt::Date date(int i) const;
    // The field's value in the form its type gives it, as a seek argument: the key another
    // table's order holds for the same value.
    dbf::KeyValue key(int i) const;

    template <class V>
    void replace(int i, const V& value) const {
        if (index_[size_t(i)] >= 0)
            table_.replace(index_[size_t(i)], value);
        else
            table_.replace(names_[size_t(i)], value);
    }

  private:
    dbf::Table& table_;
    std::vector<std::string> names_;
    std::vector<int> index_;
};

}  // namespace accounting
