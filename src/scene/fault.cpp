/*
 * Keeps a table of planned failures by operation name and counts them down as operations ask.
 * inject_fault adds a plan and raises the flag that check_fault tests first; check_planned_fault
 * uses up the plans and lowers the flag once the table is empty.
 */
#include "scene/fault.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace scene {
namespace detail {
bool faults_planned = false;
}

namespace {

struct PlannedFault {
    int calls_left;  // calls still to pass before the failing one
    Result code;
};

std::unordered_map<std::string, std::vector<PlannedFault>>& plans() {
    static std::unordered_map<std::string, std::vector<PlannedFault>> table;
    return table;
}

}  // namespace

void inject_fault(std::string_view operation, int nth_call, Result code) {
    plans()[std::string(operation)].push_back({nth_call > 0 ? nth_call - 1 : 0, code});
    detail::faults_planned = true;
}

void clear_faults() {
    plans().clear();
    detail::faults_planned = false;
}

Result detail::check_planned_fault(std::string_view operation) {
    auto& table = plans();
    auto it = table.find(std::string(operation));
    if (it == table.end()) return ok;
    Result hit = ok;
    auto& list = it->second;
    // Every plan counts this call, even after one has hit. When two fall due together, the first
    // added gives the code and both are erased.
    for (auto f = list.begin(); f != list.end();) {
        if (f->calls_left == 0) {
            if (hit == ok) hit = f->code;
            f = list.erase(f);
        } else {
            --f->calls_left;
            ++f;
        }
    }
    if (list.empty()) table.erase(it);
    if (table.empty()) faults_planned = false;
    return hit;
}

}  // namespace scene
