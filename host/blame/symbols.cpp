#include "host/blame/symbols.h"

#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

namespace {

// How far, in bytes, a line-0 instruction is traced to a line.
constexpr Dwarf_Addr kLineZeroLookAround = 256;

const Dwfl_Callbacks kCallbacks = {
    .find_elf = dwfl_linux_proc_find_elf,
    .find_debuginfo = dwfl_standard_find_debuginfo,
    .section_address = nullptr,
    .debuginfo_path = nullptr,
};

std::string demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && text != nullptr ? text : name;
    std::free(text);
    // A routine built for several processors is one routine to its reader.
    if (const size_t clone = out.find(" [clone "); clone != std::string::npos) out.resize(clone);
    if (const size_t dot = out.find(".arch_"); dot != std::string::npos) out.resize(dot);
    return out;
}

// The last two parts of a path: enough to find the file, short enough to read.
std::string short_path(std::string_view path) {
    const size_t last = path.rfind('/');
    if (last == std::string_view::npos || last == 0) return std::string(path);
    const size_t before = path.rfind('/', last - 1);
    return std::string(before == std::string_view::npos ? path : path.substr(before + 1));
}

struct Place {
    std::string file;
    int line = 0;
};

std::string call_file(Dwarf_Die* cu, Dwarf_Die* inlined) {
    Dwarf_Attribute attr;
    Dwarf_Word index = 0;
    if (dwarf_attr(inlined, DW_AT_call_file, &attr) == nullptr ||
        dwarf_formudata(&attr, &index) != 0)
        return {};
    Dwarf_Files* files = nullptr;
    size_t count = 0;
    if (dwarf_getsrcfiles(cu, &files, &count) != 0 || index >= count) return {};
    const char* name = dwarf_filesrc(files, index, nullptr, nullptr);
    return name != nullptr ? name : "";
}

int call_line(Dwarf_Die* inlined) {
    Dwarf_Attribute attr;
    Dwarf_Word line = 0;
    if (dwarf_attr(inlined, DW_AT_call_line, &attr) == nullptr ||
        dwarf_formudata(&attr, &line) != 0)
        return 0;
    return static_cast<int>(line);
}

// The name of an inlined routine that is a place of its own: a named routine
// of a source file (not a header's helper, not a lambda); else empty.
std::string own_routine(Dwarf_Die* inlined, const std::string& file_inside) {
    const std::string_view f(file_inside);
    if (!f.ends_with(".cpp") && !f.ends_with(".cc") && !f.ends_with(".c")) return {};
    Dwarf_Attribute attr;
    const char* linkage = nullptr;
    if (dwarf_attr_integrate(inlined, DW_AT_linkage_name, &attr) != nullptr)
        linkage = dwarf_formstring(&attr);
    std::string name = linkage != nullptr ? demangled(linkage) : "";
    if (name.empty()) {
        const char* plain = dwarf_diename(inlined);
        name = plain != nullptr ? plain : "";
    }
    if (name.empty() || name.find("{lambda(") != std::string::npos || name == "operator()")
        return {};
    return name;
}

}  // namespace

struct Symbols::Session {
    Dwfl* dwfl = nullptr;
    Dwfl_Module* program = nullptr;  // the executable, this code linked in
    ~Session() {
        if (dwfl != nullptr) dwfl_end(dwfl);
    }
};

Symbols::Symbols() : session_(std::make_unique<Session>()) {
    session_->dwfl = dwfl_begin(&kCallbacks);
    if (session_->dwfl == nullptr) return;
    if (dwfl_linux_proc_report(session_->dwfl, getpid()) != 0 ||
        dwfl_report_end(session_->dwfl, nullptr, nullptr) != 0) {
        dwfl_end(session_->dwfl);
        session_->dwfl = nullptr;
        return;
    }
    session_->program = dwfl_addrmodule(session_->dwfl, reinterpret_cast<Dwarf_Addr>(&short_path));
}

Symbols::~Symbols() = default;

const std::vector<SourcePlace>& Symbols::places(uint64_t pc, bool returns) {
    const uint64_t address = returns && pc > 0 ? pc - 1 : pc;
    if (const auto it = known_.find(address); it != known_.end()) return it->second;
    return known_.emplace(address, find(address)).first->second;
}

std::vector<SourcePlace> Symbols::find(uint64_t address) {
    SourcePlace outer{"?", "?", false, false};
    Dwfl_Module* module = session_->dwfl ? dwfl_addrmodule(session_->dwfl, address) : nullptr;
    if (module == nullptr) return {outer};
    outer.program = module == session_->program;
    if (const char* symbol = dwfl_module_addrname(module, address))
        outer.routine = demangled(symbol);
    const char* module_name =
        dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (module_name != nullptr) {
        const std::string_view name(module_name);
        outer.place = std::string(name.substr(name.rfind('/') + 1));  // npos + 1: the whole
    }

    // Where the instruction is, innermost first: lines[i] lies in scope i,
    // lines[i + 1] is the call of scope i; the last scope is the routine.
    std::vector<Place> lines;
    std::vector<std::string> names;  // of the inlined scopes; empty: part of its caller
    // Line 0 is code the compiler made with no line of its own (Clang marks
    // some inlined moves so): the nearest row after it with a line names it
    // (the statement it belongs to goes on there), else the nearest before.
    const auto place_at = [&](Dwarf_Addr at) -> std::optional<Place> {
        Dwfl_Line* line = dwfl_module_getsrc(module, at);
        int number = 0;
        const char* file =
            line ? dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr) : nullptr;
        if (file == nullptr) return std::nullopt;
        return Place{file, number};
    };
    if (std::optional<Place> here = place_at(address)) {
        for (Dwarf_Addr step = 1; here->line == 0 && step <= kLineZeroLookAround; ++step) {
            if (std::optional<Place> after = place_at(address + step); after && after->line != 0)
                here = after;
            else if (std::optional<Place> before =
                         step <= address ? place_at(address - step) : std::nullopt;
                     before && before->line != 0)
                here = before;
        }
        lines.push_back(*here);
    }
    if (lines.empty()) return {outer};
    Dwarf_Addr bias = 0;
    if (Dwarf_Die* cu = dwfl_module_addrdie(module, address, &bias)) {
        Dwarf_Die* scopes = nullptr;
        const int count = dwarf_getscopes(cu, address - bias, &scopes);
        for (int i = 0; i < count && dwarf_tag(&scopes[i]) != DW_TAG_subprogram; ++i) {
            if (dwarf_tag(&scopes[i]) != DW_TAG_inlined_subroutine) continue;
            names.push_back(own_routine(&scopes[i], lines.back().file));
            lines.push_back({call_file(cu, &scopes[i]), call_line(&scopes[i])});
        }
        std::free(scopes);
    }
    names.push_back(outer.routine);
    // Each routine of its own takes the scopes inside it down to the next one
    // of its own, and the innermost of their lines in its file.
    std::vector<SourcePlace> out;
    size_t first = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        if (names[k].empty()) continue;
        size_t chosen = k;
        for (size_t j = first; j < k; ++j) {
            if (lines[j].file == lines[k].file) {
                chosen = j;
                break;
            }
        }
        out.push_back({names[k],
                       short_path(lines[chosen].file) + ":" + std::to_string(lines[chosen].line),
                       true, outer.program});
        first = k + 1;
    }
    return out;
}

}  // namespace host
