/*
 * Builds a copying plan once per source table, then replays it on each record. The constructor
 * picks a way to copy each movement column and prepares a record whose added columns are already
 * blank; encode appends that record and writes the movement columns over it. Whatever cannot be
 * copied byte for byte goes through put, which throws when a value does not fit.
 */
#include "RecordEncoder.h"

#include <cstring>
#include <utility>

#include "DbfWriter.h"
#include "TableError.h"

namespace quenara::consolidation {

RecordEncoder::RecordEncoder(const MovementSource& source, const Schema& target, const Schema& blanks,
                             std::filesystem::path file)
    : file_(std::move(file)), blank_(static_cast<size_t>(target.recordLength()), ' ') {
    const DbfLayout& in = source.reader->layout();
    const bool sameCodePage = in.textLanguageDriver == in.languageDriver;
    // Byte 0 is the deletion flag, so fields start at 1: after widths 10 and 8 the third is at 19.
    size_t at = 1;
    for (size_t i = 0; i < target.size(); ++i) {
        const FieldDef& to = target[i];
        if (i < kMovementColumns.size()) {
            const size_t col = source.columns[i];
            const FieldDef& from = in.schema[col];
            Column c{Copy::Value, col, static_cast<size_t>(in.offsets[col]), static_cast<size_t>(from.length), at, to};
            // Tested first, so the amount comes from encode's argument, not the source bytes. Text
            // bound for a narrower field stays Copy::Value.
            if (i == kMonto) c.copy = Copy::Amount;
            else if (from.type == 'C' && to.type == 'C' && sameCodePage && from.length <= to.length)
                c.copy = Copy::Text;
            else if (from.type == 'D' && to.type == 'D' && from.length == 8 && to.length == 8) c.copy = Copy::Date;
            columns_.push_back(c);
        } else {
            put(to, Table::blankOf(blanks[i]), &blank_[at]);
        }
        at += static_cast<size_t>(to.length);
    }
}

void RecordEncoder::encode(const RawRecord& rec, const Decimal& amount, std::string& out) const {
    const size_t start = out.size();
    out.append(blank_);
    // Taken after the append, which may move the buffer.
    char* r = out.data() + start;
    const char* bytes = rec.bytes().data();
    for (const Column& c : columns_) {
        char* to = r + c.to;
        const char* from = bytes + c.from;
        switch (c.copy) {
            case Copy::Text:
                // A wider target keeps its padding from blank_: 10 bytes into 15 leave five
                // spaces.
                std::memcpy(to, from, c.width);
                // Trailing NULs read as padding, as blanks do.
                if (std::memchr(from, '\0', c.width))
                    for (size_t e = c.width; e > 0 && (to[e - 1] == ' ' || to[e - 1] == '\0'); --e) to[e - 1] = ' ';
                continue;
            case Copy::Date:
                // Eight digits of a valid date: the field is written as it is stored.
                if (Date::validDigits({from, 8})) {
                    std::memcpy(to, from, 8);
                    continue;
                }
                // Leaves the switch for the put below, which takes the decoded value.
                break;
            case Copy::Amount: put(c.field, Value::number(amount), to); continue;
            case Copy::Value: break;
        }
        put(c.field, rec.value(c.source), to);
    }
}

void RecordEncoder::put(const FieldDef& f, const Value& v, char* out) const {
    if (!encodeField(f, v, 0x30, out))
        throw TableError(file_, "el valor " + v.display() + " no cabe en el campo " + f.name);
}

}  // namespace quenara::consolidation
