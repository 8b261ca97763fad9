// Asks an X11 window to close, as a window manager's close button does (WM_DELETE_WINDOW).
// Usage: x11_close WINDOW_ID. libX11 is loaded at run time, so the build needs only its header.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: x11_close WINDOW_ID\n");
    return 2;
  }
  void* lib = dlopen("libX11.so.6", RTLD_NOW);
  if (lib == nullptr) {
    std::fprintf(stderr, "x11_close: no libX11\n");
    return 1;
  }
  auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
  auto intern_atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(lib, "XInternAtom"));
  auto send_event =
      reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(lib, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XFlush"));
  auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
  // All five entry points are checked before any is used, so a library lacking one ends here with
  // 1 and no message, not in a call through a null pointer.
  if (!open_display || !intern_atom || !send_event || !flush || !close_display) return 1;
  Display* display = open_display(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_close: no display\n");
    return 1;
  }
  // Base 0 follows the prefix: 0x10 is read as 16, and so is plain 16. Text without a number gives
  // 0.
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = intern_atom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(intern_atom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, the server hands the event to the client that created the window. A
  // nonzero status tells only that the request could be encoded, so exit 0 does not prove that the
  // window closed.
  const Status sent = send_event(display, window, False, NoEventMask, &event);
  flush(display);
  close_display(display);
  return sent != 0 ? 0 : 1;
}
