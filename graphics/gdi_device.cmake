# GDI device, GDI font engine and the font engine base.
