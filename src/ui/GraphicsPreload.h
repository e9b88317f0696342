#pragma once

#include <thread>

// Loads the OpenGL driver on a thread of its own while the QML engine reads the shell's types on
// its loader thread: a driver such as Mesa's takes tens of milliseconds to load, and otherwise
// loads on the GUI thread when the window is made, after the types. A throwaway context is made
// and dropped; nothing else is kept. Does nothing where the scene graph does not draw with OpenGL
// or the platform draws nowhere (offscreen, minimal).
class GraphicsPreload
{
public:
    GraphicsPreload() = default;
    ~GraphicsPreload() { wait(); }
    GraphicsPreload(const GraphicsPreload &) = delete;
    GraphicsPreload &operator=(const GraphicsPreload &) = delete;

    void start();
    // Until the driver is loaded; at once when nothing was started.
    void wait();

private:
    std::thread m_thread;
};
