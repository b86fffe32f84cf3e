#pragma once
// The eleven steps of the audit export, in the order they run: each gives its notice, its
// output layout, its sources (required files and order of opening), the driving table's
// order and filter, and its record work.
#include <vector>

#include "audit_step.h"

namespace exports::audit_steps {

StepSpec suppliers();        // 1: CADFOR
StepSpec clients();          // 2: CADCLI
StepSpec items();            // 3: CADITE
StepSpec quotations();       // 4: CADCOT
StepSpec orders();           // 5: CADPED
StepSpec incoming();         // 6: CADNFE
StepSpec outgoing();         // 7: CADNFS
StepSpec openReceivables();  // 8: CADTR1
StepSpec received();         // 9: CADTR2
StepSpec openPayables();     // 10: CADTP1
StepSpec paid();             // 11: CADTP2

inline std::vector<StepSpec> all() {
    return {suppliers(), clients(),         items(),    quotations(),   orders(), incoming(),
            outgoing(),  openReceivables(), received(), openPayables(), paid()};
}

}  // namespace exports::audit_steps
