// The shared library's own translation unit: the web server's entry points
// are exported from here.
