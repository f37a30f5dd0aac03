/*
 * Keeps one table per process as a copy, all null until set.
 */
#include "Products/Zv/Ui/UiGmApi.h"

namespace {

UiGmApi& pApi() {
    static UiGmApi api{};
    return api;
}

}  // namespace

void UiGmApiSet(const UiGmApi* api) { pApi() = api ? *api : UiGmApi{}; }

const UiGmApi& UiGmApiGet() { return pApi(); }
