#pragma once
// The eleven steps of the audit export, in the order they run: each gives its notice, its
// output layout, its sources (required files and order of opening), the driving table's
// order and filter, and its record work.
#include <vector>

#include "audit_step.h"

namespace exports::audit_steps {

StepPlan suppliers();        // 1: CADFOR
StepPlan clients();          // 2: CADCLI
StepPlan items();            // 3: CADITE
StepPlan quotations();       // 4: CADCOT
StepPlan orders();           // 5: CADPED
StepPlan incoming();         // 6: CADNFE
StepPlan outgoing();         // 7: CADNFS
StepPlan openReceivables();  // 8: CADTR1
StepPlan received();         // 9: CADTR2
StepPlan openPayables();     // 10: CADTP1
StepPlan paid();             // 11: CADTP2

inline std::vector<StepPlan> all() {
    return {suppliers(), clients(),         items(),    quotations(),   orders(), incoming(),
            outgoing(),  openReceivables(), received(), openPayables(), paid()};
}

}  // namespace exports::audit_steps
