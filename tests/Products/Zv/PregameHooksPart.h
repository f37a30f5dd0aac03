#pragma once
// Tests fill one part of the pregame screens' table and keep the others
// (null empties the part):
//
//   PregameSetHooksPart(&PregameHooks::login, &hooks);

#include <type_traits>

#include "Products/Zv/Pregame/PregameHooks.h"

template <class T>
void PregameSetHooksPart(T PregameHooks::*part, const std::type_identity_t<T>* value) {
    PregameHooks all = PregameGetHooks();
    all.*part = value ? *value : T{};
    PregameSetHooks(&all);
}
