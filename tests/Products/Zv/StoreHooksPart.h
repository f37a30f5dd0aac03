#pragma once
// Tests fill one part of the store's table and keep the others (null: the
// part's real calls):
//
//   StoreSetHooksPart(&StoreHooks::requests, &requests);
//   StoreSetHooksPart(&StoreHooks::payYear, [] { return 2026u; });

#include <type_traits>

#include "Products/Zv/Store/StoreHooks.h"

template <class T>
requires std::is_class_v<T>
void StoreSetHooksPart(T StoreHooks::*part, const std::type_identity_t<T>* value) {
    StoreHooks all = StoreGetHooks();
    all.*part = value ? *value : T{};
    StoreSetHooks(&all);
}

template <class T>
requires std::is_pointer_v<T>
void StoreSetHooksPart(T StoreHooks::*part, std::type_identity_t<T> value) {
    StoreHooks all = StoreGetHooks();
    all.*part = value;
    StoreSetHooks(&all);
}
