/* Asks whether the program that owns a window is reading its events: sends the
 * window the window manager's ping (_NET_WM_PING in WM_PROTOCOLS) and waits for
 * the owner to send it back to the root, as a client that takes part in the
 * protocol does when it reads the ping. Exit code 0 when the answer comes
 * within the time given, 1 when it does not, 2 when the window or the display
 * is not there.
 *
 *   ping_window WINDOW SECONDS
 */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

static int g_failed = 0;

static int onError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    g_failed = 1;
    return 0;
}

static double seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s WINDOW SECONDS\n", argv[0]);
        return 2;
    }
    const Window target = (Window)strtoul(argv[1], NULL, 0);
    const double deadline = seconds() + atof(argv[2]);
    Display* display = XOpenDisplay(NULL);
    if (!display) return 2;
    XSetErrorHandler(onError);
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    /* The answer goes to the root for the window manager's eyes. */
    XSelectInput(display, root, SubstructureNotifyMask);

    XEvent request = {0};
    request.xclient.type = ClientMessage;
    request.xclient.window = target;
    request.xclient.message_type = protocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = (long)ping;
    request.xclient.data.l[1] = (long)getpid(); /* the time field: ours, to know our answer */
    request.xclient.data.l[2] = (long)target;
    XSendEvent(display, target, False, NoEventMask, &request);
    XSync(display, False);
    if (g_failed) {
        XCloseDisplay(display);
        return 2;
    }

    int answered = 0;
    while (!answered) {
        while (!answered && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            answered = event.type == ClientMessage && event.xclient.message_type == protocols &&
                       event.xclient.format == 32 && (Atom)event.xclient.data.l[0] == ping &&
                       event.xclient.data.l[1] == request.xclient.data.l[1] &&
                       (Window)event.xclient.data.l[2] == target;
        }
        const double left = deadline - seconds();
        if (answered || left <= 0) break;
        const int fd = ConnectionNumber(display);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        struct timeval wait = {(time_t)left, (suseconds_t)((left - (double)(time_t)left) * 1e6)};
        select(fd + 1, &readable, NULL, NULL, &wait);
    }
    XCloseDisplay(display);
    return answered ? 0 : 1;
}
