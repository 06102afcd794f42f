// The application framework's base of the library's one application object.
// The library has no windows or message loop of its own, so the base only
// marks the points where the library starts and ends.
#ifndef FILTER_WINAPP_H
#define FILTER_WINAPP_H

class CWinApp {
public:
    CWinApp() = default;
    CWinApp(const CWinApp &) = delete;
    CWinApp &operator=(const CWinApp &) = delete;

    // Called once after loading; false would refuse the load.
    virtual bool InitInstance() { return true; }
    // Called once before unloading; the result is the library's exit code.
    virtual int ExitInstance() { return 0; }

protected:
    ~CWinApp() = default;
};

#endif
