# Remap layer, frame buffers and images, built-in renderer module.
