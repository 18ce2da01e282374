#pragma once
// The withheld base, which the accounting data do not hold: rebuilt from the
// withheld amount and a rate in per cent.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Decimal.h"
#include "Value.h"

namespace quenara {

// amount × 100 ÷ percent, rounded to a whole number (halves away from zero);
// 0 when the rate is 0, for which no base can be rebuilt.
Decimal wholeBase(Decimal amount, Decimal percent);

// The base of the withholdings the company made (1002, 1044): the account's
// rate `por_ret` of the chart of accounts, or, for a few special accounts, a
// fixed share that depends on the movement date. Accounts without a positive
// rate in the chart get no base, the special ones included.
class WithheldBase {
public:
    // `specialAccounts`: account codes that begin the special accounts.
    // `textLanguageDriver`: the code page of the movements whose accounts are looked up.
    WithheldBase(const std::filesystem::path& chartOfAccounts, std::vector<std::string> specialAccounts,
                 uint8_t textLanguageDriver);

    // The whole base of `withheld` booked on `account` on `date`; 0 when the
    // account has no positive rate.
    Decimal of(std::string_view account, Date date, Decimal withheld) const;

    // The share of the special accounts before and from this day.
    static Date shareChange() { return Date::fromYmd(2005, 9, 1); }

private:
    // Looked up by the stored code's bytes, without a string of their own.
    struct CodeHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Decimal, CodeHash, std::equal_to<>> rates_;  // trimmed code -> por_ret > 0
    std::vector<std::string> special_;
};

}  // namespace quenara
