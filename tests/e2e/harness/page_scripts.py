"""The scripts the scenarios run in pages, kept as files in tests/e2e/page_scripts/ so the
JavaScript linter reads them. Each file is one function expression; a scenario calls it with
values, which go in as JSON, or as script (Expression)."""

import json
from pathlib import Path

FOLDER = Path(__file__).resolve().parent.parent / "page_scripts"


class Expression(str):
    """A value that goes into the call as script, not as JSON."""


def page_call(name, *args):
    """The script that calls page_scripts/<name>.js with `args`."""
    source = (FOLDER / f"{name}.js").read_text(encoding="utf-8").rstrip().rstrip(";")
    values = ", ".join(a if isinstance(a, Expression) else json.dumps(a) for a in args)
    return f"({source})({values})"
