#pragma once
// What the minimum-amount prompt shows and what its "Aceptar" stores in
// valormin, and the prompt's working table.
#include <optional>
#include <string>

#include "Decimal.h"
#include "MinimumAmounts.h"
#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

// The largest amount valormin holds (N(10,2)).
Decimal largestMinimumAmount();

// "Aceptar": monto1 and fecha (and for 1001 and 1043 monto2) into every row
// of the format, then "Con Este Monto Base se generará el Formato nnnn".
// An amount above 9,999,999.99 or below zero is refused with a message,
// nothing stored.
Outcome storeMinimumAmounts(const Workspace& ws, int format, Decimal monto1, Decimal monto2, Notifier& notifier);

// An amount as the prompt shows it: "1234567.5" -> "1,234,567.50".
std::string groupedAmount(Decimal amount);
// A plain number's whole part grouped as the prompt groups it, its decimals
// kept: "-1234567.125" -> "-1,234,567.125", "38187" -> "38,187".
std::string groupedNumber(std::string plain);

// Reads an amount as typed: plain digits (1000000), a decimal part after one
// point or comma (1000000.50, 1000000,50), or groups of three that all use one
// separator, then perhaps a decimal part after the other (1.000.000,50,
// 1,000,000.50, 1.000.000). Nullopt for anything else, and for a form that
// reads two ways (1.000, 1,500): never a guess.
std::optional<Decimal> parseAmount(const std::string& text);

// What the refusal of an amount says about the forms taken.
extern const char* const kAmountForms;

// The prompt's working table TmpMonto: written when it opens, removed when it closes.
void writeTmpMonto(const Workspace& ws, int format);
void removeTmpMonto(const Workspace& ws);

}  // namespace quenara
