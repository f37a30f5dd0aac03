#pragma once
// Tests fill one screen's part of the UI shell's table and keep the others
// (null empties the part):
//
//   UiSetHooksPart(&UiHooks::start, &hooks);

#include <type_traits>

#include "Products/Zv/Ui/UiHooks.h"

template <class T>
void UiSetHooksPart(T UiHooks::*part, const std::type_identity_t<T>* value) {
    UiHooks all = UiGetHooks();
    all.*part = value ? *value : T{};
    UiSetHooks(&all);
}
