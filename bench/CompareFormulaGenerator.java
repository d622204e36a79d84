// CDK's MolecularFormulaGenerator on the m/z values of a file, timed as
// finder_bench times ours: each an [M+H]+ within PPM, its neutral window
// worked out as ours is, the ranges given as "C0-80 H0-160 ...". After a
// warm-up pass over every query, each query repeats for at least 2 ms.
// Prints per query: the m/z, microseconds a search, and its formulas.
//
//   java -cp <cdk jars>:. CompareFormulaGenerator FILE RANGES PPM
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.List;
import org.openscience.cdk.config.Isotopes;
import org.openscience.cdk.formula.MolecularFormulaGenerator;
import org.openscience.cdk.formula.MolecularFormulaRange;
import org.openscience.cdk.interfaces.IChemObjectBuilder;
import org.openscience.cdk.silent.SilentChemObjectBuilder;

public final class CompareFormulaGenerator {
  private static final double ELECTRON = 5.48579909065e-4;
  private static final double PROTON_ATOM = 1.007825031898;

  private static int Search(IChemObjectBuilder builder, MolecularFormulaRange range, double mz, double ppm) {
    final double tolerance = ppm * 1e-6 * mz;
    final double low = mz - tolerance - PROTON_ATOM + ELECTRON;
    final double high = mz + tolerance - PROTON_ATOM + ELECTRON;
    return new MolecularFormulaGenerator(builder, low, high, range).getAllFormulas().size();
  }

  public static void main(String[] args) throws Exception {
    final List<String> lines = Files.readAllLines(Paths.get(args[0]));
    final double ppm = Double.parseDouble(args[2]);
    final IChemObjectBuilder builder = SilentChemObjectBuilder.getInstance();
    final Isotopes isotopes = Isotopes.getInstance();
    final MolecularFormulaRange range = new MolecularFormulaRange();
    for (String piece : args[1].trim().split("\\s+")) {
      final String[] parts = piece.split("(?<=[A-Za-z])(?=\\d)|-");
      range.addIsotope(isotopes.getMajorIsotope(parts[0]), Integer.parseInt(parts[1]), Integer.parseInt(parts[2]));
    }
    for (String line : lines)
      if (!line.isBlank()) Search(builder, range, Double.parseDouble(line), ppm);
    for (String line : lines) {
      if (line.isBlank()) continue;
      final double mz = Double.parseDouble(line);
      long rounds = 0;
      int formulas = 0;
      final long start = System.nanoTime();
      long now;
      do {
        formulas = Search(builder, range, mz, ppm);
        ++rounds;
        now = System.nanoTime();
      } while (now - start < 2_000_000L);
      System.out.printf("%s\t%.3f\t%d%n", line, (now - start) / 1e3 / rounds, formulas);
    }
  }
}
