// Feeds arbitrary bytes to MEMRESTORE as a settings file. A damaged file must end in a reported
// error, never a crash or a read outside the file; and whatever was read must go through
// MEMSAVE and back: what MEMSAVE writes reads without an error, and after one such pass the
// file no longer changes (a second pass folds names that only differ past their 10th byte).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_scratch.h"
#include "platform/runtime/mem_vars.h"
#include "shared/mem_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* s = new fuzz_support::ScratchSystem("fuzz_mem_");
    fuzz_support::putFile(s->dir + "/IN.MEM", data, size);
    try {
        rt::MemVars vars;
        shared::MEMRESTORE({vars, s->errors, *s->sys}, "C:\\IN.MEM");
        shared::MEMSAVE({vars, s->errors, *s->sys}, "C:\\ONE", "*");

        const unsigned long before = s->errors.errors;
        rt::MemVars one;
        shared::MEMRESTORE({one, s->errors, *s->sys}, "C:\\ONE");
        shared::MEMSAVE({one, s->errors, *s->sys}, "C:\\TWO", "*");
        rt::MemVars two;
        shared::MEMRESTORE({two, s->errors, *s->sys}, "C:\\TWO");
        shared::MEMSAVE({two, s->errors, *s->sys}, "C:\\THREE", "*");
        if (s->errors.errors != before) std::abort();  // MEMSAVE wrote what MEMRESTORE refuses
        if (fuzz_support::readFile(s->dir + "/TWO.mem") != fuzz_support::readFile(s->dir + "/THREE.mem")) std::abort();
    } catch (const rt::ProgramExit&) {
        // An error that allows only Quit: the run would end here.
    }
    return 0;
}
