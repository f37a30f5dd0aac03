#pragma once
// The game's shared controls: the skinned controls and small framed parts
// that every window family of the game interface builds on (the dialog
// frame, control skins, framed art, edit box, lists). Built on the frame
// system and the UI shell; the window families include this library.
