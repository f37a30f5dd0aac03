#pragma once
// Registers the game view's child that this family fills: the book.

void BkRegisterRows();
