#pragma once

// Chooses the scene graph every window of the program draws with, before the first is made.
//
// Where the host has no graphics hardware of its own, OpenGL is drawn by the processor and every
// frame redraws the whole window; Qt Quick's software scene graph repaints only what changed. A
// scene graph the user chose through Qt's own variables stays the one used.
void chooseSceneGraph();
