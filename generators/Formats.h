/*
 * Declares the report generators with one common signature, so that the format registry can hold
 * each as a plain function pointer and callers can run a format knowing only its number. A new
 * generator needs that same signature and a registry entry to be reachable that way.
 */
#pragma once
// One generator per format, each a composition of the pipeline's steps.
#include "Notifier.h"
#include "Workspace.h"

namespace quenara {

Outcome generateFormat1001(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1002(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1003(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1004(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1005(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1006(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1007(const Workspace& ws, Notifier& notifier);
// 1008 and 1009 both forward to generateBalances and differ only in the constants they pass, so a
// change there affects both.
Outcome generateFormat1008(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1009(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1011(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1044(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1010(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1012(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1043(const Workspace& ws, Notifier& notifier);
Outcome generateFormat1045(const Workspace& ws, Notifier& notifier);

}  // namespace quenara
