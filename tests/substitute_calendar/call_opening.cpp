#include "call_opening.h"

#include "journal_writer.h"

namespace quorvex::substitute {

std::optional<HRESULT> OpenCall(unsigned long objectId, const MethodSwitches& switches, const std::string& event) {
    WriteJournal(objectId, event + ResultField(switches.failure));
    HangIfAsked(switches);
    return switches.failure;
}

}  // namespace quorvex::substitute
