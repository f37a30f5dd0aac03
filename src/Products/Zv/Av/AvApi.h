#pragma once
// Agent presentation: how the agents of the game world are shown (composite
// character models and their parts, the local player's composite). Built on
// the agent world, models and graphics; the UI shell and the program use it.
