"""The shipped content's generator, one module per kind of content; tools/gen_content.py runs it."""
